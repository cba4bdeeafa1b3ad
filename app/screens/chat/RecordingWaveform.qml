import QtQuick
import Lumtra

// The running recording: a blinking red dot, the live waveform and the elapsed time.
Rectangle {
    id: waveform

    required property var levels
    required property string elapsedText

    implicitHeight: 44
    radius: 24
    color: AppTheme.surface

    Row {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 8

        Rectangle {
            id: dot

            objectName: "recordingDot"
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            radius: 5
            color: AppTheme.primary

            // Fades out and in, 600 ms each way, only while the row is shown: the row stays in
            // the page when no recording runs, and a running animation repaints the window.
            SequentialAnimation on opacity {
                objectName: "recordingBlink"
                running: waveform.visible
                loops: Animation.Infinite

                NumberAnimation {
                    from: 1
                    to: 0
                    duration: 600
                }

                NumberAnimation {
                    from: 0
                    to: 1
                    duration: 600
                }
            }
        }

        LiveWaveformItem {
            objectName: "liveWaveform"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - dot.width - elapsed.width - 2 * parent.spacing
            height: parent.height
            levels: waveform.levels
            color: AppTheme.primary
        }

        Text {
            id: elapsed

            objectName: "recordingElapsed"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: waveform.elapsedText
            color: AppTheme.mutedText
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
        }
    }
}
