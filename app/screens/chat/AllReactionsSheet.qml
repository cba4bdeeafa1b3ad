pragma ComponentBehavior: Bound

import QtQuick
import Lumtra

// Any emoji as a reaction, for the message whose quick bar's "+" was tapped. The picker is made
// afresh with each opening.
BottomSheet {
    id: sheet

    required property ChatMessageActionsState actions

    objectName: "allReactionsSheet"
    wanted: sheet.actions.allReactionsOpen
    stops: [0.35, 0.52, 0.95]
    startStop: 0.52
    sheetColor: AppTheme.pageBackground
    cornerRadius: 18
    handleWidth: 34
    handleRadius: 3
    handleColor: Qt.alpha(AppTheme.mutedText, 0.45)
    onClosed: sheet.actions.closeAllReactions()

    Text {
        objectName: "allReactionsTitle"
        x: 16
        width: parent.width - 32
        text: "Reaktion wählen"
        color: AppTheme.text
        font.family: AppTheme.fontFamily
        font.pixelSize: 16
        font.bold: true
        bottomPadding: 8
    }

    Repeater {
        model: sheet.actions.allReactionsOpen ? 1 : 0

        delegate: EmojiPicker {
            width: parent.width
            height: 320
            onEmojiSelected: emoji => sheet.actions.chooseFromAllReactions(emoji)
        }
    }
}
