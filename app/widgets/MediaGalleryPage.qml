pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumtra

// A chat's pictures and videos, one per screen, newest on the right: a drag to the right or the
// Left key shows older media. The top bar names the sender and the time and holds the radio and,
// in group chats, the call button; a tap on a picture hides and shows it.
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

    component CircleButton: AbstractButton {
        implicitWidth: 38
        implicitHeight: 38
        background: Rectangle {
            radius: width / 2
            color: AppTheme.headerFill
            border.width: 1
            border.color: AppTheme.headerBorder
        }
    }

    // The radio's cover (else its icon) under the play, pause or loading mark.
    component RadioFace: Item {
        RoundImage {
            id: art

            anchors.centerIn: parent
            width: 34
            height: 34
            source: RadioNotifier.artUrl
            sourceSize: Qt.size(128, 128)
        }
        MdIcon {
            anchors.centerIn: parent
            visible: art.status !== Image.Ready
            glyph: AppIcons.radio
            iconColor: AppTheme.text
            size: 20
        }
        Rectangle {
            anchors.centerIn: parent
            width: 22
            height: 22
            radius: 11
            color: AppTheme.mediaMarkFill

            BusyIndicator {
                anchors.fill: parent
                visible: RadioNotifier.isLoading
                running: visible
                Material.accent: AppTheme.onCamera
            }
            MdIcon {
                anchors.centerIn: parent
                visible: !RadioNotifier.isLoading
                glyph: RadioNotifier.isPlaying ? AppIcons.pause : AppIcons.play
                iconColor: AppTheme.onCamera
                size: 14
            }
        }
    }

    ListView {
        id: pager

        objectName: "galleryPager"
        anchors.fill: parent
        orientation: ListView.Horizontal
        layoutDirection: Qt.RightToLeft
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 200
        boundsBehavior: Flickable.StopAtBounds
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

        CircleButton {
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
                    text: page.state.senderTitle
                    color: AppTheme.onCamera
                    font.bold: true
                    font.pixelSize: 15
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "galleryTime"
                    width: parent.width
                    text: page.state.dateTime
                    color: AppTheme.mutedText
                    font.pixelSize: 12
                    elide: Text.ElideRight
                }
            }
        }

        CircleButton {
            id: radioButton

            objectName: "galleryRadio"
            onClicked: RadioNotifier.toggle()
            contentItem: RadioFace {}
        }

        CircleButton {
            objectName: "galleryCall"
            visible: page.state.isGroupChat
            onClicked: page.state.startVoiceCall()
            contentItem: MdIcon {
                objectName: page.state.callActive ? "callEqualizer" : "callPhone"
                glyph: page.state.callActive ? AppIcons.equalizer : AppIcons.phone
                iconColor: page.state.callActive ? AppTheme.success : AppTheme.text
                size: 20
            }
        }
    }
}
