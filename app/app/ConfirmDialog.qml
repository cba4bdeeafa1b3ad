import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumtra

// Shows the dialog host's current confirmation. Escape and a click outside count as "no".
Dialog {
    id: dialog

    required property DialogHost host
    property int shownId: 0

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, parent.width - 48)
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: dialog.host.title
    Material.background: AppTheme.surface

    onClosed: dialog.host.answer(dialog.shownId, false)

    Connections {
        target: dialog.host
        function onCurrentChanged() {
            dialog.shownId = dialog.host.currentId;
            dialog.visible = dialog.host.open;
        }
    }

    // The title as plain text: the style's header reads it as AutoText.
    header: Label {
        objectName: "confirmTitle"
        visible: dialog.title !== ""
        textFormat: Text.PlainText
        text: dialog.title
        elide: Label.ElideRight
        padding: 24
        bottomPadding: 0
        font.bold: true
        font.pixelSize: 16
    }

    contentItem: Label {
        objectName: "confirmText"
        textFormat: Text.PlainText
        text: dialog.host.text
        wrapMode: Text.Wrap
        color: AppTheme.text
        font: AppTheme.bodyLarge
    }

    footer: DialogButtonBox {
        Button {
            id: cancelButton

            objectName: "cancelButton"
            text: dialog.host.cancelLabel
            flat: true
            contentItem: PlainButtonLabel {
                control: cancelButton
            }
            onClicked: dialog.host.answer(dialog.host.currentId, false)
        }
        Button {
            id: confirmButton

            objectName: "confirmButton"
            text: dialog.host.confirmLabel
            highlighted: true
            Material.accent: dialog.host.destructive ? AppTheme.destructive : AppTheme.primary
            contentItem: PlainButtonLabel {
                control: confirmButton
            }
            onClicked: dialog.host.answer(dialog.host.currentId, true)
        }
    }
}
