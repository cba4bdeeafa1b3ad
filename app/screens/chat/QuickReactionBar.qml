pragma ComponentBehavior: Bound

import QtQuick
import Lumtra

// The six quick reactions of the selected message and a "+" for any other emoji, over the page
// where the press was. It stays until the selection ends: a click elsewhere does not close it.
Rectangle {
    id: quickBar

    required property ChatMessageActionsState actions
    // The page's left edge: the bar stays right of it.
    property real leftLimit: 0

    width: reactionRow.width + 12
    height: reactionRow.height + 12
    radius: 28
    color: AppTheme.surface
    visible: quickBar.actions.hasSelection
    x: Math.max(quickBar.leftLimit, quickBar.actions.quickBarPosition.x)
    y: quickBar.actions.quickBarPosition.y

    Rectangle {
        z: -1
        x: 0
        y: 4
        width: parent.width
        height: parent.height
        radius: parent.radius
        color: AppTheme.alpha(AppTheme.shade, 0.45)
        opacity: 0.6
    }

    Row {
        id: reactionRow

        x: 6
        y: 6

        Repeater {
            model: quickBar.actions.quickReactions

            delegate: Rectangle {
                id: reaction

                required property string modelData

                objectName: "quickReaction"
                width: emoji.implicitWidth + 12
                height: emoji.implicitHeight + 4
                radius: 20
                color: reaction.modelData === quickBar.actions.selectedReaction ? Qt.alpha(AppTheme.primary, 0.2)
                                                                                 : "transparent"

                Text {
                    id: emoji

                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: reaction.modelData
                    // In colour: other fonts draw some of them as outlines.
                    font.family: "Noto Color Emoji"
                    font.pixelSize: 26
                }

                TapHandler {
                    onTapped: quickBar.actions.chooseReaction(reaction.modelData)
                }
            }
        }

        Item {
            width: 4
            height: 1
        }

        // Every other emoji, in a sheet.
        Rectangle {
            objectName: "quickReactionMore"
            anchors.verticalCenter: parent.verticalCenter
            width: 30
            height: 30
            radius: 16
            color: AppTheme.field

            MdIcon {
                anchors.centerIn: parent
                glyph: AppIcons.plus
                size: 19
                iconColor: AppTheme.text
            }

            TapHandler {
                onTapped: quickBar.actions.showAllReactions()
            }
        }
    }
}
