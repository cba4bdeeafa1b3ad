import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumtra

// Instead of the composer row while a voice message is recorded: discard, the running
// recording, and the check that sends it (a spinner while an upload runs).
Item {
    id: row

    required property ChatAttachmentsState attachments

    objectName: "recorderRow"
    visible: row.attachments.recording
    implicitHeight: row.visible ? 48 : 0

    AbstractButton {
        id: discard

        objectName: "discardRecording"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 48
        hoverEnabled: true
        ToolTip.visible: discard.hovered
        ToolTip.text: "Aufnahme verwerfen"
        onClicked: row.attachments.cancelRecording()
        contentItem: MdIcon {
            glyph: AppIcons.deleteBin
            outlineOnly: true
            iconColor: AppTheme.mutedText
        }
    }

    RecordingWaveform {
        anchors.left: discard.right
        anchors.leftMargin: 4
        anchors.right: finish.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        levels: row.attachments.recordLevels
        elapsedText: row.attachments.elapsedText
    }

    Item {
        id: finish

        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 48

        BusyIndicator {
            objectName: "recorderBusy"
            anchors.fill: parent
            visible: row.attachments.busy
            running: visible
            Material.accent: AppTheme.primary
        }

        AbstractButton {
            objectName: "stopRecording"
            anchors.fill: parent
            visible: !row.attachments.busy
            onClicked: row.attachments.stopRecording()
            background: Rectangle {
                radius: width / 2
                color: AppTheme.primary
            }
            contentItem: MdIcon {
                glyph: AppIcons.check
                iconColor: AppTheme.onPrimary
                size: 20
            }
        }
    }
}
