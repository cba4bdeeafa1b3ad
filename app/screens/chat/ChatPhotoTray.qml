pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Lumtra

// The photos waiting for the send button: a header with their count and two buttons, then up to
// four cells; a fourth cell with more behind it says how many.
Rectangle {
    id: tray

    required property ChatAttachmentsState attachments

    readonly property int cellSpacing: 6
    readonly property real cellSize: (tray.width - 16 - 3 * tray.cellSpacing) / 4

    // A small muted icon button of the header.
    component TrayIconButton: AbstractButton {
        id: button

        required property string glyph
        property string tooltip

        width: 24
        height: 20
        hoverEnabled: true
        ToolTip.visible: button.hovered
        ToolTip.text: button.tooltip
        contentItem: MdIcon {
            glyph: button.glyph
            iconColor: AppTheme.mutedText
            size: 14
        }
    }

    objectName: "photoTray"
    visible: tray.attachments.pendingAttachments.length > 0
    color: AppTheme.field
    implicitHeight: tray.visible ? content.implicitHeight + 6 : 0

    Column {
        id: content

        x: 8
        y: 2
        width: tray.width - 16
        spacing: 2

        Item {
            width: parent.width
            height: 20

            Text {
                objectName: "trayCount"
                anchors.verticalCenter: parent.verticalCenter
                text: tray.attachments.trayCountText
                color: AppTheme.primary
                font.family: AppTheme.fontFamily
                font.pixelSize: 10
                font.bold: true
            }

            Row {
                anchors.right: parent.right
                height: parent.height

                TrayIconButton {
                    objectName: "trayAddMore"
                    tooltip: "Weitere Fotos anhängen"
                    glyph: AppIcons.libraryPlus
                    onClicked: tray.attachments.showAttachmentPicker()
                }

                TrayIconButton {
                    objectName: "trayClear"
                    tooltip: "Anhänge entfernen"
                    glyph: AppIcons.close
                    onClicked: tray.attachments.clearAttachments()
                }
            }
        }

        Row {
            spacing: tray.cellSpacing

            Repeater {
                model: tray.attachments.trayCells

                delegate: Item {
                    id: cell

                    required property url modelData
                    required property int index

                    objectName: "trayCell"
                    width: tray.cellSize
                    height: tray.cellSize

                    RoundImage {
                        anchors.fill: parent
                        source: cell.modelData
                        sourceSize: Qt.size(tray.cellSize, tray.cellSize)
                        cornerRadius: 8
                    }

                    Rectangle {
                        objectName: "trayMore"
                        anchors.fill: parent
                        visible: cell.index === 3 && tray.attachments.trayMoreText !== ""
                        radius: 8
                        color: AppTheme.moreMediaVeil

                        Text {
                            anchors.centerIn: parent
                            text: tray.attachments.trayMoreText
                            color: AppTheme.onCamera
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 16
                            font.bold: true
                        }
                    }

                    AbstractButton {
                        objectName: "trayRemove"
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 4
                        width: 20
                        height: 20
                        onClicked: tray.attachments.removeAttachment(cell.index)
                        background: Rectangle {
                            radius: width / 2
                            color: AppTheme.moreMediaVeil
                        }
                        contentItem: MdIcon {
                            glyph: AppIcons.close
                            iconColor: AppTheme.onCamera
                            size: 12
                        }
                    }
                }
            }
        }
    }
}
