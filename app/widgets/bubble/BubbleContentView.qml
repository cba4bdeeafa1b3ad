pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import Lumtra

// The content of a bubble by its kind: card, placeholder line, picture or grid (with caption),
// voice player, video row, file row or Markdown text.
Item {
    id: view

    required property MessageBubbleState state
    required property color textColor
    required property real maxWidth

    // The one content item the repeater made.
    property Item content: null

    implicitWidth: view.content ? view.content.implicitWidth : 0
    implicitHeight: view.content ? view.content.implicitHeight : 0

    component BodyText: Text {
        id: bodyText

        required property string html

        objectName: "bodyText"
        width: Math.min(bodyText.implicitWidth, view.maxWidth)
        text: bodyText.html
        textFormat: Text.RichText
        wrapMode: Text.Wrap
        color: view.textColor
        font.pixelSize: 15
        onLinkActivated: link => view.state.activateLink(link)

        HoverHandler {
            cursorShape: bodyText.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
    }

    component MediaRow: Row {
        id: mediaRow

        required property string glyph
        required property int glyphSize
        required property int spinnerSize
        required property int gap

        spacing: mediaRow.gap

        BusyIndicator {
            width: mediaRow.spinnerSize
            height: mediaRow.spinnerSize
            anchors.verticalCenter: parent.verticalCenter
            visible: view.state.uploading
            running: visible
            Material.accent: view.textColor
        }
        MdIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: !view.state.uploading
            glyph: mediaRow.glyph
            iconColor: view.textColor
            size: mediaRow.glyphSize
        }
        Text {
            id: rowLabel

            objectName: "mediaRowLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(rowLabel.implicitWidth, view.maxWidth - mediaRow.glyphSize - mediaRow.gap)
            text: view.state.mediaRowLabel
            color: view.textColor
            font.pixelSize: 15
            elide: Text.ElideRight
        }
    }

    // A repeater of one, not a Loader: this Qt's Loader cannot make components bound to this file.
    Repeater {
        model: 1
        onItemAdded: (index, item) => view.content = item
        delegate: {
            switch (view.state.contentKind) {
            case BubbleContent.Card:
                return view.state.card ? requestCard : text;
            case BubbleContent.Placeholder:
                return placeholder;
            case BubbleContent.Image:
            case BubbleContent.ImageGrid:
                return picture;
            case BubbleContent.Voice:
                return view.state.voicePlayer ? voice : voiceUpload;
            case BubbleContent.Video:
                return video;
            case BubbleContent.File:
                return file;
            default:
                return text;
            }
        }
    }

    Component {
        id: text

        BodyText {
            html: view.state.bodyHtml
        }
    }

    Component {
        id: placeholder

        Text {
            objectName: "placeholderLine"
            text: view.state.placeholderLine
            color: view.textColor
            font.italic: true
            font.pixelSize: 15
            width: view.width
            elide: Text.ElideRight
        }
    }

    Component {
        id: picture

        Column {
            width: view.width
            spacing: 6

            BubbleImage {
                visible: view.state.contentKind === BubbleContent.Image
                state: view.state
                maxWidth: Math.min(320, view.maxWidth)
            }
            BubbleImageGrid {
                visible: view.state.contentKind === BubbleContent.ImageGrid
                state: view.state
                maxWidth: Math.min(320, view.maxWidth)
            }
            BodyText {
                visible: html !== ""
                html: view.state.bodyHtml
            }
        }
    }

    Component {
        id: voice

        Item {
            width: view.width
            implicitWidth: view.maxWidth
            implicitHeight: player.implicitHeight

            VoiceMessagePlayer {
                id: player

                width: parent.width
                state: view.state.voicePlayer
            }
        }
    }

    // A voice or audio message still uploading, or without a playable source.
    Component {
        id: voiceUpload

        MediaRow {
            width: view.width
            glyph: AppIcons.musicNote
            glyphSize: 14
            spinnerSize: 14
            gap: 8
        }
    }

    Component {
        id: video

        MediaRow {
            objectName: "videoRow"
            width: view.width
            glyph: AppIcons.playCircle
            glyphSize: 36
            spinnerSize: 20
            gap: 8

            TapHandler {
                enabled: view.state.videoTappable
                onTapped: view.state.openGallery(-1)
            }
        }
    }

    Component {
        id: file

        MediaRow {
            objectName: "fileRow"
            width: view.width
            glyph: AppIcons.paperclip
            glyphSize: 18
            spinnerSize: 16
            gap: 6
        }
    }

    Component {
        id: requestCard

        RequestCard {
            width: view.width
            state: view.state.card
        }
    }
}
