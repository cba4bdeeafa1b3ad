pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumtra

// The full-window radio player: one page per station, swiped sideways, with large artwork, the
// streamer on air and the play button, over the blurred window. It slides in from below, a
// downward drag or fling, the chevron, Escape and the two shortcuts slide it out.
Item {
    id: sheet

    required property RadioFullPlayerState player
    // The window's content to blur behind the player.
    property Item behind: null
    // 0: hidden below the window, 1: in place.
    property real slide: 0

    readonly property RadioNotifier radio: sheet.player.radio
    readonly property bool loading: sheet.radio !== null && sheet.radio.isLoading
    readonly property int selectedIndex: sheet.radio !== null ? sheet.radio.selectedIndex : 0

    // Slides out, then tells the player it has closed.
    function close(duration: int) {
        slider.stop();
        slider.closing = true;
        slider.to = 0;
        slider.duration = duration;
        slider.easing.type = Easing.InCubic;
        slider.start();
    }

    function settle() {
        slider.stop();
        slider.closing = false;
        slider.to = 1;
        slider.duration = 180;
        slider.easing.type = Easing.OutCubic;
        slider.start();
    }

    focus: true
    Keys.onEscapePressed: sheet.close(240)
    Component.onCompleted: {
        sheet.forceActiveFocus();
        slider.start();
    }

    NumberAnimation {
        id: slider

        property bool closing: false

        target: sheet
        property: "slide"
        to: 1
        duration: 320
        easing.type: Easing.OutCubic
        onFinished: if (slider.closing)
            sheet.player.finishClose()
    }

    Item {
        id: panel

        objectName: "fullPlayer"
        width: sheet.width
        height: sheet.height
        y: (1 - sheet.slide) * sheet.height
        clip: true

        // Blurring takes shader effects; without them the dark layer alone covers the window.
        // Loaded off the event loop: the first player loads the effects module with it.
        Loader {
            id: blur

            asynchronous: true
            active: sheet.behind !== null && GraphicsInfo.api !== GraphicsInfo.Software
                    && GraphicsInfo.api !== GraphicsInfo.Unknown
            source: "RadioPlayerBlur.qml"
            x: 0
            y: -panel.y
            width: sheet.width
            height: sheet.height
        }

        Binding {
            target: blur.item
            property: "source"
            value: sheet.behind
            when: blur.status === Loader.Ready
        }

        Rectangle {
            anchors.fill: parent
            color: AppTheme.playerScrim
        }

        // Swallows clicks, so nothing behind the player takes them.
        MouseArea {
            anchors.fill: parent
        }

        DragHandler {
            id: drag

            property real startSlide: 1
            property real lastVelocity: 0

            target: null
            xAxis.enabled: false
            onActiveChanged: {
                if (drag.active) {
                    slider.stop();
                    drag.startSlide = sheet.slide;
                    drag.lastVelocity = 0;
                } else if (sheet.player.closesOnDragEnd(sheet.slide, drag.lastVelocity)) {
                    sheet.close(220);
                } else {
                    sheet.settle();
                }
            }
            onCentroidChanged: if (drag.active)
                drag.lastVelocity = drag.centroid.velocity.y
            onTranslationChanged: if (drag.active)
                sheet.slide = sheet.player.draggedSlide(drag.startSlide, drag.translation.y, sheet.height)
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.topMargin: 12
            anchors.bottomMargin: 32
            spacing: 12

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 40
                Layout.preferredHeight: 4
                radius: 2
                color: AppTheme.mutedText
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.maximumWidth: 760
                Layout.alignment: Qt.AlignHCenter
                Layout.leftMargin: 32
                Layout.rightMargin: 32
                spacing: 8

                Text {
                    objectName: "fullPlayerStation"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: sheet.player.pageName
                    color: AppTheme.primary
                    font.pixelSize: 13
                    font.weight: Font.Black
                    font.letterSpacing: 3
                    font.capitalization: Font.AllUppercase
                    elide: Text.ElideRight
                }

                HeaderButton {
                    objectName: "fullPlayerStreamers"
                    tooltip: "Moderatoren"
                    contentItem: MdIcon {
                        glyph: AppIcons.microphone
                        iconColor: AppTheme.text
                        size: 20
                    }
                    onClicked: {
                        sheet.player.openStreamersAfterClose();
                        sheet.close(240);
                    }
                }

                HeaderButton {
                    objectName: "fullPlayerSongRequests"
                    tooltip: "Wunschbox"
                    contentItem: MdIcon {
                        glyph: AppIcons.musicNote
                        iconColor: AppTheme.text
                        size: 20
                    }
                    onClicked: {
                        sheet.player.openSongRequestsAfterClose();
                        sheet.close(240);
                    }
                }

                HeaderButton {
                    objectName: "fullPlayerClose"
                    contentItem: MdIcon {
                        glyph: AppIcons.chevronDown
                        iconColor: AppTheme.text
                        size: 24
                    }
                    onClicked: sheet.close(240)
                }
            }

            Row {
                Layout.alignment: Qt.AlignHCenter
                spacing: 6

                Repeater {
                    model: 3
                    delegate: Rectangle {
                        required property int index

                        readonly property bool current: index === sheet.player.page

                        width: current ? 18 : 6
                        height: 6
                        radius: 3
                        color: current ? AppTheme.primary : AppTheme.hoverFill

                        Behavior on width {
                            NumberAnimation {
                                duration: 200
                            }
                        }
                        Behavior on color {
                            ColorAnimation {
                                duration: 200
                            }
                        }
                    }
                }
            }

            ListView {
                id: pages

                objectName: "fullPlayerPages"
                Layout.fillWidth: true
                Layout.fillHeight: true
                orientation: ListView.Horizontal
                snapMode: ListView.SnapOneItem
                boundsBehavior: Flickable.StopAtBounds
                highlightRangeMode: ListView.StrictlyEnforceRange
                highlightMoveDuration: 250
                currentIndex: sheet.player.page
                cacheBuffer: width * 2
                clip: true
                model: 3
                // Only the user's moves change the page, not the first layout.
                onContentXChanged: if (pages.moving)
                    sheet.player.showPageAt(pages.contentX - pages.originX, pages.width)

                delegate: Item {
                    id: page

                    required property int index

                    readonly property bool selected: index === sheet.selectedIndex
                    readonly property real artSize: Math.max(0, Math.min(width - 64, height - texts.height - 16))

                    width: pages.width
                    height: pages.height

                    Rectangle {
                        id: artBox

                        anchors.horizontalCenter: parent.horizontalCenter
                        width: page.artSize
                        height: page.artSize
                        radius: 16
                        color: AppTheme.callTile

                        MdIcon {
                            anchors.centerIn: parent
                            visible: art.status !== RoundImage.Ready
                            glyph: AppIcons.radio
                            iconColor: AppTheme.primary
                            size: 80
                        }

                        RoundImage {
                            id: art

                            anchors.fill: parent
                            cornerRadius: 16
                            source: page.selected && sheet.radio !== null ? sheet.radio.artUrl : ""
                            sourceSize: Qt.size(artBox.width, artBox.height)
                        }
                    }

                    ColumnLayout {
                        id: texts

                        anchors.top: artBox.bottom
                        anchors.topMargin: 16
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.max(page.artSize, Math.min(page.width - 64, 480))
                        spacing: 8

                        ProgressBar {
                            objectName: "fullPlayerProgress" + page.index
                            Layout.fillWidth: true
                            Layout.preferredHeight: 4
                            visible: page.selected && sheet.loading
                            indeterminate: true
                        }

                        RowLayout {
                            objectName: "fullPlayerOnAir" + page.index
                            Layout.fillWidth: true
                            Layout.preferredHeight: 32
                            visible: page.selected && sheet.player.live
                            spacing: 8

                            Rectangle {
                                id: liveDot

                                Layout.preferredWidth: 10
                                Layout.preferredHeight: 10
                                radius: 5
                                color: AppTheme.primary

                                SequentialAnimation on opacity {
                                    running: liveDot.visible
                                    loops: Animation.Infinite

                                    NumberAnimation {
                                        from: 0.45
                                        to: 1
                                        duration: 1100
                                        easing.type: Easing.InOutQuad
                                    }
                                    NumberAnimation {
                                        from: 1
                                        to: 0.45
                                        duration: 1100
                                        easing.type: Easing.InOutQuad
                                    }
                                }
                            }

                            Text {
                                objectName: "fullPlayerStreamer" + page.index
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                text: sheet.player.onAirName
                                color: AppTheme.text
                                font.pixelSize: 14
                                font.weight: Font.Bold
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }

                            AbstractButton {
                                id: chip

                                objectName: "fullPlayerChip" + page.index
                                visible: sheet.player.hasStreamer
                                enabled: !sheet.player.subscriptionBusy
                                opacity: enabled ? 1 : 0.5
                                leftPadding: 12
                                rightPadding: 12
                                topPadding: 6
                                bottomPadding: 6
                                onClicked: sheet.player.toggleStreamerSubscribe()

                                contentItem: Row {
                                    spacing: 6

                                    MdIcon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        glyph: sheet.player.subscribed ? AppIcons.heart : AppIcons.heartOutline
                                        iconColor: sheet.player.subscribed ? AppTheme.primary : AppTheme.secondaryText
                                        size: 16
                                    }

                                    Text {
                                        objectName: "fullPlayerChipText" + page.index
                                        anchors.verticalCenter: parent.verticalCenter
                                        textFormat: Text.PlainText
                                        text: sheet.player.subscribed ? "Abonniert" : "Abonnieren"
                                        color: sheet.player.subscribed ? AppTheme.primary : AppTheme.secondaryText
                                        font.pixelSize: 13
                                        font.weight: Font.DemiBold
                                    }
                                }

                                background: Rectangle {
                                    radius: height / 2
                                    color: sheet.player.subscribed ? AppTheme.callBadge : "transparent"
                                    border.width: sheet.player.subscribed ? 1 : 0
                                    border.color: AppTheme.primary
                                }
                            }
                        }

                        Text {
                            objectName: "fullPlayerTitle" + page.index
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: sheet.player.titles[page.index]
                            color: AppTheme.text
                            font.pixelSize: 24
                            font.weight: Font.Bold
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                            maximumLineCount: 2
                        }

                        Text {
                            objectName: "fullPlayerArtist" + page.index
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: sheet.player.artists[page.index]
                            color: AppTheme.mutedText
                            font.pixelSize: 16
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                }
            }

            AbstractButton {
                id: playButton

                objectName: "fullPlayerPlay"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 72
                Layout.preferredHeight: 72
                onClicked: if (sheet.radio !== null)
                    sheet.radio.toggle()

                background: Item {
                    Rectangle {
                        anchors.centerIn: parent
                        width: 96
                        height: 96
                        radius: 48
                        color: AppTheme.primaryTint
                    }

                    Rectangle {
                        anchors.fill: parent
                        radius: 36
                        color: AppTheme.primary
                    }
                }

                contentItem: Item {
                    BusyIndicator {
                        objectName: "fullPlayerSpinner"
                        anchors.centerIn: parent
                        width: 28
                        height: 28
                        padding: 0
                        visible: sheet.loading
                        running: visible
                        Material.accent: AppTheme.onPrimary
                    }

                    MdIcon {
                        objectName: "fullPlayerMark"
                        anchors.centerIn: parent
                        visible: !sheet.loading
                        glyph: sheet.radio !== null && sheet.radio.isPlaying ? AppIcons.pause : AppIcons.play
                        iconColor: AppTheme.onPrimary
                        size: 40
                    }
                }
            }
        }
    }
}
