import QtQuick
import Lumtra

// What lies inside a bubble, top to bottom: the reply quote, the sender's name, the content and
// the time line; for a deleted message its notice instead.
Item {
    id: body

    required property MessageBubbleState state
    required property color textColor
    // The widest the content may grow.
    required property real maxWidth

    readonly property color quoteBarColor: body.state.isMe ? AppTheme.onPrimary : AppTheme.primary
    readonly property color metaColor: AppTheme.alpha(body.textColor, 0.7)

    implicitWidth: Math.min(body.maxWidth, Math.max(quote.implicitWidth, sender.implicitWidth,
                                                    contentLoader.implicitWidth, meta.implicitWidth,
                                                    deletedRow.implicitWidth, goneText.implicitWidth))
    implicitHeight: column.implicitHeight

    Column {
        id: column

        width: body.width
        spacing: 4

        Row {
            id: quote

            objectName: "replyQuote"
            visible: !body.state.deleted && body.state.hasReply
            spacing: 6
            height: visible ? implicitHeight : 0

            Rectangle {
                width: 3
                height: quoteColumn.height
                radius: 1.5
                color: body.quoteBarColor
            }
            Column {
                id: quoteColumn

                width: Math.min(implicitWidth, body.maxWidth - 9)

                Text {
                    textFormat: Text.PlainText
                    text: body.state.replySenderName
                    color: body.textColor
                    font.bold: true
                    font.pixelSize: 13
                    width: Math.min(implicitWidth, body.maxWidth - 9)
                    elide: Text.ElideRight
                }
                Text {
                    textFormat: Text.PlainText
                    text: body.state.replyPreview
                    color: body.metaColor
                    font.pixelSize: 13
                    width: Math.min(implicitWidth, body.maxWidth - 9)
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
            }
        }

        Text {
            id: sender

            objectName: "senderName"
            visible: body.state.showSenderName && (!body.state.deleted || body.state.userGone)
            height: visible ? implicitHeight : 0
            width: Math.min(implicitWidth, body.maxWidth)
            textFormat: Text.PlainText
            text: body.state.senderName
            color: AppTheme.primary
            font.bold: true
            font.pixelSize: 13
            elide: Text.ElideRight
        }

        Row {
            id: deletedRow

            objectName: "deletedNotice"
            visible: body.state.deleted && !body.state.userGone
            height: visible ? implicitHeight : 0
            spacing: 6

            MdIcon {
                glyph: body.state.deletedIcon === BubbleMeta.Gavel ? AppIcons.gavel : AppIcons.deleteBin
                iconColor: AppTheme.mutedText
                size: 16
            }
            Text {
                textFormat: Text.PlainText
                text: body.state.deletedText
                color: AppTheme.mutedText
                font.italic: true
                font.pixelSize: 14
            }
        }

        Text {
            id: goneText

            objectName: "goneBody"
            visible: body.state.userGone
            height: visible ? implicitHeight : 0
            width: Math.min(implicitWidth, body.maxWidth)
            text: body.state.plainBody
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: body.textColor
            font.italic: true
            font.pixelSize: 15
        }

        BubbleContentView {
            id: contentLoader

            visible: !body.state.deleted
            height: visible ? implicitHeight : 0
            width: body.width
            maxWidth: body.maxWidth
            state: body.state
            textColor: body.textColor
        }

        Row {
            id: meta

            objectName: "metaLine"
            anchors.right: body.state.isMe ? parent.right : undefined
            spacing: 3

            Text {
                objectName: "editedMark"
                visible: !body.state.deleted && body.state.edited
                text: "bearbeitet • "
                color: body.metaColor
                font.italic: true
                font.pixelSize: 11
            }
            Text {
                objectName: "metaTime"
                textFormat: Text.PlainText
                text: body.state.timeLine
                color: body.metaColor
                font.pixelSize: 11
            }
            MdIcon {
                objectName: body.state.pending ? "pendingMark" : "sentMark"
                visible: body.state.isMe && !body.state.deleted
                glyph: body.state.pending ? AppIcons.clock : AppIcons.check
                iconColor: body.metaColor
                size: 12
            }
        }
    }
}
