pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Lumtra

// A chat's pictures and videos, one per screen, newest on the right: a drag to the right or the
// Left key shows older media; a zoomed picture takes the drag for itself. The top bar names the
// sender and the time and holds the radio and, in group chats, the call button; a tap on a
// picture hides and shows it.
Rectangle {
    id: page

    required property MediaGalleryState state

    color: AppTheme.cameraBackground
    focus: true
    Keys.onEscapePressed: page.state.close()
    Keys.onLeftPressed: pager.move(1)
    Keys.onRightPressed: pager.move(-1)
    Component.onCompleted: {
        pager.positionViewAtIndex(page.state.currentIndex, ListView.Beginning);
        pager.currentIndex = page.state.currentIndex;
        page.state.start();
    }

    ListView {
        id: pager

        readonly property GalleryItemPage currentPage: pager.currentItem as GalleryItemPage

        objectName: "galleryPager"
        anchors.fill: parent
        orientation: ListView.Horizontal
        layoutDirection: Qt.RightToLeft
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 200
        boundsBehavior: Flickable.StopAtBounds
        interactive: !(pager.currentPage && pager.currentPage.zoomed)
        model: page.state.items
        onCurrentIndexChanged: {
            if (pager.currentIndex >= 0)
                page.state.showItem(pager.currentIndex);
        }

        function move(step: int) {
            const next = pager.currentIndex + step;
            if (next >= 0 && next < pager.count)
                pager.currentIndex = next;
        }

        delegate: GalleryItemPage {
            required property int index

            width: pager.width
            height: pager.height
            active: ListView.isCurrentItem
            video: type === "video" ? page.state.createVideo(index) : null
            onToggleOverlay: page.state.toggleOverlay()
        }

        Connections {
            target: page.state

            function onItemsReplaced() {
                pager.positionViewAtIndex(page.state.currentIndex, ListView.Beginning);
                pager.currentIndex = page.state.currentIndex;
            }
        }
    }

    RowLayout {
        id: topBar

        objectName: "galleryTopBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10
        spacing: 10
        opacity: page.state.overlayVisible ? 1 : 0
        enabled: page.state.overlayVisible

        Behavior on opacity {
            NumberAnimation {
                duration: 180
            }
        }

        HeaderButton {
            objectName: "galleryClose"
            onClicked: page.state.close()
            contentItem: MdIcon {
                glyph: AppIcons.close
                iconColor: AppTheme.text
                size: 20
            }
        }

        Row {
            Layout.fillWidth: true
            spacing: 8

            ChatAvatar {
                anchors.verticalCenter: parent.verticalCenter
                avatarUrl: page.state.senderAvatarUrl
                name: page.state.senderTitle
                chatType: "direct"
                radius: 16
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 40

                Text {
                    objectName: "gallerySender"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: page.state.senderTitle
                    color: AppTheme.onCamera
                    font.bold: true
                    font.pixelSize: 15
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "galleryTime"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: page.state.dateTime
                    color: AppTheme.mutedText
                    font.pixelSize: 12
                    elide: Text.ElideRight
                }
            }
        }

        HeaderRadioButton {
            objectName: "galleryRadio"
        }

        HeaderCallButton {
            objectName: "galleryCall"
            visible: page.state.isGroupChat
            callActive: page.state.callActive
            onClicked: page.state.startVoiceCall()
        }
    }
}
