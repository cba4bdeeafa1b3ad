pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Lumtra

// "Was bringst du mit?" before joining a gathering: the things to bring as chips; closing the
// dialog counts as "Ohne Angabe".
PageDialog {
    id: dialog

    required property GatheringItemChoiceState choice

    objectName: "gatheringItemDialog"
    // The chips wrap within 360 px.
    width: Math.min(360 + dialog.leftPadding + dialog.rightPadding, parent ? parent.width - 48 : 360)
    wanted: dialog.choice.open
    title: "Was bringst du mit?"
    onClosed: dialog.choice.finish(false)

    contentItem: Flow {
        spacing: 8

        Repeater {
            model: dialog.choice.items

            delegate: FilterChip {
                required property var modelData

                objectName: "gatheringItem_" + modelData.key
                label: modelData.text
                selected: modelData.selected
                onTapped: dialog.choice.toggle(modelData.key)
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "gatheringItemsNone"
            flat: true
            text: "Ohne Angabe"
            onClicked: dialog.choice.finish(false)
        }

        Button {
            objectName: "gatheringItemsJoin"
            highlighted: true
            text: "Beitreten"
            onClicked: dialog.choice.finish(true)
        }
    }
}
