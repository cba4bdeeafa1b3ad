pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import Lumtra

// Holds the place of a ride or ticket card in a bubble until the events pages bring the real
// card: the answers the own user may give, disabled while one runs, else the status; a tap
// opens the event.
Column {
    id: card

    required property MessageBubbleState state

    objectName: "requestCard"
    spacing: 6

    TapHandler {
        onTapped: card.state.openCardEvent()
    }

    Text {
        objectName: "cardStatus"
        visible: card.state.cardActions.length === 0
        text: card.state.cardStatus
        color: AppTheme.secondaryText
        font.pixelSize: 13
    }

    Row {
        spacing: 8

        Repeater {
            model: card.state.cardActions

            delegate: Button {
                required property var modelData

                objectName: "cardAction_" + modelData.value
                text: modelData.label
                enabled: !card.state.cardBusy
                onClicked: card.state.runCardAction(modelData.value)
            }
        }
    }
}
