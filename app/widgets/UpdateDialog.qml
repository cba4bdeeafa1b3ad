import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumtra

// The forced update. A click outside never closes it; Escape only while no download runs.
Dialog {
    id: dialog

    required property UpdateDialogState state

    objectName: "updateDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 48 : 440)
    modal: true
    closePolicy: state.canClose ? Popup.CloseOnEscape : Popup.NoAutoClose
    Material.background: AppTheme.surface

    header: Row {
        padding: 24
        spacing: 10

        MdIcon {
            glyph: AppIcons.systemUpdate
            iconColor: AppTheme.primary
        }

        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: "Update erforderlich"
            font: AppTheme.titleLarge
            color: AppTheme.titleLargeColor
        }
    }

    contentItem: Column {
        spacing: 12

        Label {
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: dialog.state.text
            color: AppTheme.text
            font: AppTheme.bodyLarge
        }

        ProgressBar {
            width: parent.width
            visible: dialog.state.downloading
            indeterminate: dialog.state.progress <= 0
            value: dialog.state.progress
        }

        Label {
            objectName: "updateProgressText"
            visible: dialog.state.downloading
            textFormat: Text.PlainText
            text: dialog.state.progressText
            color: AppTheme.secondaryText
            font: AppTheme.bodyMedium
        }

        Label {
            objectName: "updateErrorText"
            width: parent.width
            visible: text !== ""
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: dialog.state.errorText
            color: AppTheme.errorSoft
            font: AppTheme.bodyMedium
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "updateCloseButton"
            visible: dialog.state.refused
            flat: true
            text: "Schließen"
            onClicked: dialog.close()
        }

        Button {
            id: updateButton

            objectName: "updateButton"
            highlighted: true
            enabled: !dialog.state.downloading
            text: dialog.state.buttonText
            icon.source: ""
            onClicked: dialog.state.downloadAndInstall()

            MdIcon {
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                visible: !dialog.state.downloading
                glyph: AppIcons.download
                iconColor: AppTheme.buttonText
                size: 18
            }

            BusyIndicator {
                x: 6
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                visible: dialog.state.downloading
                running: visible
            }

            leftPadding: 36
            contentItem: PlainButtonLabel {
                control: updateButton
            }
        }
    }
}
