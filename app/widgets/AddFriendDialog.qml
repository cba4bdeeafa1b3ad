import QtQuick
import QtQuick.Controls
import Lumtra

// "Freund hinzufügen?": the member's name in gold and the question; closing it answers no.
PageDialog {
    id: dialog

    required property AddFriendDialogState question

    objectName: "addFriendDialog"
    wanted: dialog.question.open
    title: "Freund hinzufügen?"
    onClosed: dialog.question.answer(false)

    contentItem: Column {
        spacing: 8

        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "🍺"
            font.pixelSize: 40
        }

        Label {
            objectName: "addFriendName"
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: dialog.question.name
            color: AppTheme.amber
            font: AppTheme.titleLarge
        }

        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Als Freund hinzufügen?"
            color: AppTheme.text
            font: AppTheme.bodyMedium
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "addFriendCancel"
            flat: true
            text: "Abbrechen"
            onClicked: dialog.question.answer(false)
        }

        Button {
            objectName: "addFriendConfirm"
            highlighted: true
            text: "Hinzufügen"
            onClicked: dialog.question.answer(true)
        }
    }
}
