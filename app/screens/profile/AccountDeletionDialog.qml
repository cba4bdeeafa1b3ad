import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumtra

// The typed confirmation before the account is deleted. Escape and a click outside count as no.
Dialog {
    id: dialog

    required property AccountDeletionDialogState state

    objectName: "accountDeletionDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 48 : 440)
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: "Account löschen?"
    Material.background: AppTheme.surface

    onClosed: dialog.state.dismiss()

    contentItem: Column {
        spacing: 12

        Label {
            width: parent.width
            wrapMode: Text.Wrap
            text: "Alle deine Daten (Nachrichten, Freunde, Profil) werden unwiderruflich gelöscht."
            color: AppTheme.text
            font: AppTheme.bodyLarge
        }

        Label {
            width: parent.width
            wrapMode: Text.Wrap
            text: "Bitte gib zur Bestätigung exakt LÖSCHEN ein."
            color: AppTheme.secondaryText
            font: AppTheme.bodyMedium
        }

        TextField {
            objectName: "deletionInput"
            width: parent.width
            placeholderText: "LÖSCHEN"
            focus: true
            onTextEdited: dialog.state.input = text
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "deletionCancelButton"
            text: "Abbrechen"
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "deletionConfirmButton"
            text: "Löschen"
            highlighted: true
            enabled: dialog.state.canDelete
            Material.accent: AppTheme.destructive
            onClicked: {
                dialog.state.confirm();
                dialog.close();
            }
        }
    }
}
