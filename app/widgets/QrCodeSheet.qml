import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumtra

// The white sheet with the user's own QR code for a friend to scan, its copy button and a
// button that opens the scanner. Open while `state` is set.
BottomSheet {
    id: sheet

    property QrCodeSheetState state: null

    objectName: "qrCodeSheet"
    wanted: sheet.state !== null
    sheetColor: AppTheme.qrCardBackground
    // A white sheet: its buttons press and ripple as on a light surface.
    Material.theme: Material.Light

    Column {
        width: parent ? parent.width : 0
        leftPadding: 24
        rightPadding: 24
        bottomPadding: 24
        spacing: 12

        Label {
            objectName: "qrSheetName"
            width: parent.width - 48
            horizontalAlignment: Text.AlignHCenter
            visible: text !== ""
            textFormat: Text.PlainText
            text: sheet.state ? sheet.state.nameText : ""
            color: AppTheme.qrForeground
            font.pixelSize: 22
            font.bold: true
        }

        Label {
            width: parent.width - 48
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Zeige diesen QR-Code deinem Freund zum Scannen"
            color: AppTheme.mutedText
            font: AppTheme.bodySmall
        }

        Label {
            objectName: "qrSheetMissingId"
            width: parent.width - 48
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            visible: !!sheet.state && !sheet.state.hasId
            textFormat: Text.PlainText
            text: sheet.state ? sheet.state.missingIdText : ""
            color: AppTheme.mutedText
            font: AppTheme.bodyMedium
        }

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !!sheet.state && sheet.state.hasId
            width: 252
            height: 256

            // A soft shadow: a few faint rounded layers, each a little wider than the card.
            Repeater {
                model: 4
                delegate: Rectangle {
                    required property int index

                    x: -index
                    y: 2 - index
                    width: 252 + 2 * index
                    height: 252 + 2 * index
                    radius: 16 + index
                    color: AppTheme.qrCardShadow
                }
            }

            Rectangle {
                width: 252
                height: 252
                radius: 16
                color: AppTheme.qrCardBackground

                QrCodeItem {
                    objectName: "qrSheetCode"
                    anchors.centerIn: parent
                    width: 220
                    height: 220
                    text: sheet.state ? sheet.state.userId : ""
                    color: AppTheme.qrForeground
                }
            }
        }

        Button {
            objectName: "qrSheetCopy"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !!sheet.state && sheet.state.hasId
            flat: true
            onClicked: sheet.state.copyId()
            contentItem: Row {
                spacing: 6

                MdIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: AppIcons.contentCopy
                    iconColor: AppTheme.mutedText
                    size: 16
                }

                Label {
                    objectName: "qrSheetCopyLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: sheet.state ? sheet.state.copyLabel : ""
                    color: AppTheme.mutedText
                    font.family: "monospace"
                    font.pixelSize: 12
                }
            }
        }

        Button {
            objectName: "qrSheetScan"
            width: parent.width - 48
            height: 44
            text: sheet.state ? sheet.state.scanLabel : ""
            onClicked: sheet.state.scan()
            background: Rectangle {
                radius: 8
                color: AppTheme.primary
            }
            contentItem: Item {
                Row {
                    anchors.centerIn: parent
                    spacing: 8

                    MdIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: AppIcons.qrcodeScan
                        iconColor: AppTheme.onPrimary
                        size: 18
                    }

                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: sheet.state ? sheet.state.scanLabel : ""
                        color: AppTheme.onPrimary
                        font.bold: true
                    }
                }
            }
        }

        Label {
            objectName: "qrSheetFooter"
            width: parent.width - 48
            horizontalAlignment: Text.AlignHCenter
            visible: text !== ""
            textFormat: Text.PlainText
            text: sheet.state ? sheet.state.footer : ""
            color: AppTheme.mutedText
            font: AppTheme.bodySmall
        }
    }
}
