import QtQuick
import QtQuick.Controls.Material
import Lumtra

// A voice or audio message: the round play button, the waveform (or a slider without levels)
// showing and seeking the progress, and the time.
Row {
    id: player

    required property VoiceMessagePlayerState state

    readonly property color mainColor: player.state && player.state.isMe ? AppTheme.onPrimary : AppTheme.primary
    readonly property color fadedColor: AppTheme.alpha(player.mainColor,
                                                       player.state && player.state.isMe ? 0.3 : 0.25)

    spacing: 8

    RoundButton {
        id: button

        objectName: "voicePlay"
        width: 38
        height: 38
        padding: 0
        flat: true
        anchors.verticalCenter: parent.verticalCenter
        background: Rectangle {
            radius: width / 2
            color: AppTheme.alpha(player.mainColor, 0.15)
        }
        contentItem: Item {
            BusyIndicator {
                anchors.centerIn: parent
                width: 22
                height: 22
                visible: player.state.loading
                running: visible
                Material.accent: player.mainColor
            }
            MdIcon {
                anchors.centerIn: parent
                visible: !player.state.loading
                glyph: player.state.playing ? AppIcons.pause : AppIcons.play
                iconColor: player.mainColor
                size: 22
            }
        }
        onClicked: player.state.toggle()
    }

    Column {
        id: track

        width: player.width - button.width - player.spacing
        anchors.verticalCenter: parent.verticalCenter

        WaveformItem {
            id: waveform

            objectName: "waveform"
            visible: player.state.levels.length > 0
            width: parent.width
            height: visible ? 28 : 0
            levels: player.state.levels
            progress: player.state.progress
            activeColor: player.mainColor
            inactiveColor: player.fadedColor

            TapHandler {
                onTapped: eventPoint => player.state.seekToFraction(eventPoint.position.x / waveform.width)
            }
            DragHandler {
                id: scrub

                target: null
                yAxis.enabled: false
                onCentroidChanged: {
                    if (scrub.active)
                        player.state.seekToFraction(scrub.centroid.position.x / waveform.width);
                }
            }
        }

        Slider {
            id: slider

            objectName: "voiceSlider"
            visible: player.state.levels.length === 0
            width: parent.width
            height: visible ? 24 : 0
            enabled: player.state.initialized
            value: player.state.progress
            padding: 0
            onMoved: player.state.seekToFraction(slider.value)
            background: Rectangle {
                x: slider.leftPadding
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                width: slider.availableWidth
                height: 3
                radius: 1.5
                color: player.fadedColor

                Rectangle {
                    width: slider.visualPosition * parent.width
                    height: parent.height
                    radius: 1.5
                    color: player.mainColor
                }
            }
            handle: Rectangle {
                x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                width: 10
                height: 10
                radius: 5
                color: player.mainColor
            }
        }

        Text {
            objectName: "voiceTime"
            leftPadding: 4
            textFormat: Text.PlainText
            text: player.state.timeLabel
            color: AppTheme.alpha(player.mainColor, 0.8)
            font.pixelSize: 11
        }
    }
}
