pragma ComponentBehavior: Bound

import QtQuick
import Lumtra

// One message of the conversation: day label, avatar column, the bubble with its quote, name,
// content and time line, and the reaction chips under it. A drag to the right starts a reply;
// a press-and-hold or a right click opens the message menu.
Item {
    id: root

    required property MessageBubbleState state
    // The message list's width; the bubble takes a share of it.
    required property real listWidth
    readonly property bool isMe: root.state.isMe
    readonly property color bubbleColor: root.state.deleted ? (root.isMe ? AppTheme.primary : AppTheme.field)
                                                             : (root.isMe ? AppTheme.secondary : AppTheme.field)
    readonly property color textColor: root.isMe ? AppTheme.onPrimary : AppTheme.text
    readonly property real maxBubbleWidth: Math.floor(
        (root.listWidth - (root.state.hasAvatarColumn ? 42 : 0)) * root.state.maxWidthFraction)

    width: root.listWidth
    implicitHeight: root.state.spacingAbove + dayLabel.height + row.height + root.state.spacingBelow

    SwipeToReply {
        id: swipe

        onReplyRequested: root.state.reply()
    }

    Item {
        id: dayLabel

        objectName: "dayLabel"
        y: root.state.spacingAbove
        width: root.width
        height: root.state.showDate ? dayText.implicitHeight + 16 : 0
        visible: root.state.showDate

        Rectangle {
            anchors.centerIn: parent
            width: dayText.implicitWidth + 20
            height: dayText.implicitHeight + 6
            radius: height / 2
            color: AppTheme.surface

            Text {
                id: dayText

                anchors.centerIn: parent
                text: root.state.dayLabel
                color: AppTheme.secondaryText
                font.pixelSize: 12
            }
        }
    }

    Item {
        id: row

        y: dayLabel.y + dayLabel.height
        x: root.state.deleted ? 0 : swipe.offset
        width: root.width
        height: column.height

        Item {
            id: avatarColumn

            visible: root.state.hasAvatarColumn
            width: 36
            height: column.height

            ChatAvatar {
                objectName: "senderAvatar"
                anchors.bottom: parent.bottom
                anchors.bottomMargin: chips.visible ? chips.height + 2 : 0
                visible: root.state.showAvatar
                avatarUrl: root.state.senderAvatarUrl
                name: root.state.senderName
                chatType: "direct"
                radius: 16

                TapHandler {
                    onTapped: root.state.tapSender()
                }
            }
        }

        Column {
            id: column

            x: root.isMe ? root.width - width - 8 : (root.state.hasAvatarColumn ? 42 : 8)
            width: chips.visible ? Math.max(bubble.width, chips.width) : bubble.width
            spacing: 2

            Rectangle {
                id: bubble

                objectName: "bubble"
                anchors.right: root.isMe ? parent.right : undefined
                width: Math.min(root.maxBubbleWidth, content.implicitWidth + bubble.padH * 2)
                height: content.implicitHeight + bubble.padV * 2
                radius: 16
                color: root.bubbleColor
                opacity: root.state.deleted ? 0.45 : 1

                readonly property int padH: root.state.bareMedia ? 1 : 12
                readonly property int padV: root.state.bareMedia ? 1 : 7

                // The sender's bottom corner is nearly square.
                Rectangle {
                    width: 16
                    height: 16
                    radius: 4
                    color: parent.color
                    anchors.bottom: parent.bottom
                    anchors.right: root.isMe ? parent.right : undefined
                    anchors.left: root.isMe ? undefined : parent.left
                }

                BubbleBody {
                    id: content

                    x: bubble.padH
                    y: bubble.padV
                    width: bubble.width - bubble.padH * 2
                    maxWidth: root.maxBubbleWidth - bubble.padH * 2
                    state: root.state
                    textColor: root.textColor
                }

                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: eventPoint => root.pressAndHold(eventPoint.position, bubble)
                }
                TapHandler {
                    onLongPressed: root.pressAndHold(point.position, bubble)
                }
            }

            Flow {
                id: chips

                objectName: "reactions"
                // Chips wrap within the bubble's widest and start on the sender's side.
                width: root.maxBubbleWidth
                layoutDirection: root.isMe ? Qt.RightToLeft : Qt.LeftToRight
                visible: root.state.reactions.length > 0
                spacing: 3

                Repeater {
                    model: root.state.reactions

                    delegate: Rectangle {
                        id: chip

                        required property var modelData

                        objectName: "reactionChip"
                        width: chipText.implicitWidth + 14
                        height: chipText.implicitHeight + 6
                        radius: height / 2
                        color: chip.modelData.mine ? AppTheme.selectedReactionFill : AppTheme.field
                        border.width: chip.modelData.mine ? 1 : 0
                        border.color: AppTheme.primary

                        Text {
                            id: chipText

                            objectName: "reactionLabel"
                            anchors.centerIn: parent
                            text: chip.modelData.label
                            color: AppTheme.text
                            font.pixelSize: 13
                        }
                        TapHandler {
                            onTapped: root.state.tapReaction(chip.modelData.emoji)
                            onLongPressed: root.pressAndHold(point.position, chip)
                        }
                    }
                }
            }
        }
    }

    DragHandler {
        id: drag

        property real last: 0

        enabled: !root.state.deleted
        target: null
        xAxis.enabled: true
        yAxis.enabled: false
        onActiveChanged: {
            if (drag.active) {
                drag.last = 0;
                return;
            }
            swipe.finish();
        }
        onTranslationChanged: {
            swipe.dragBy(drag.translation.x - drag.last);
            drag.last = drag.translation.x;
        }
    }

    // Window coordinates, as the message menu opens there.
    function pressAndHold(position: point, item: Item) {
        const global = item.mapToItem(null, position.x, position.y);
        root.state.longPress(global.x, global.y);
    }
}
