pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Lumtra

// The attachment sheet of the conversation: five entries, each sent on to the attachments'
// state. Dismissed, it does nothing.
BottomSheet {
    id: sheet

    required property ChatAttachmentsState attachments

    objectName: "attachmentSheet"
    wanted: sheet.attachments.sheetOpen
    sheetColor: AppTheme.surface
    onClosed: sheet.attachments.closeAttachmentSheet()

    Repeater {
        model: [
            {
                "result": "camera",
                "title": "Kamera",
                "glyph": AppIcons.camera
            },
            {
                "result": "images",
                "title": "Fotos (mehrere)",
                "glyph": AppIcons.imageMultiple
            },
            {
                "result": "video",
                "title": "Video",
                "glyph": AppIcons.video
            },
            {
                "result": "audio",
                "title": "Audio",
                "glyph": AppIcons.musicNote
            },
            {
                "result": "file",
                "title": "Datei",
                "glyph": AppIcons.fileOutline
            }
        ]

        delegate: ItemDelegate {
            id: entry

            required property var modelData

            objectName: "attachmentEntry_" + entry.modelData.result
            width: parent ? parent.width : 0
            leftPadding: 16
            rightPadding: 16
            onClicked: sheet.attachments.chooseAttachment(entry.modelData.result)

            contentItem: Row {
                spacing: 16

                MdIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: entry.modelData.glyph
                    iconColor: AppTheme.primary
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.modelData.title
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.Light
                }
            }
        }
    }
}
