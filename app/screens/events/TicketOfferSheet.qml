pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumtra

// The content of the offer sheet: how the tickets change hands, the price of one and how many.
ColumnLayout {
    id: sheetContent

    required property TicketOfferSheetState state

    objectName: "TicketOfferSheet"
    spacing: 12

    Text {
        Layout.topMargin: 4
        text: "Ticket anbieten"
        color: AppTheme.text
        font.family: AppTheme.fontFamily
        font.pixelSize: 18
        font.bold: true
    }

    Text {
        text: "Übergabeart"
        color: AppTheme.mutedText
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
    }
    ComboBox {
        objectName: "transferMethodBox"
        Layout.fillWidth: true
        model: sheetContent.state.methodLabels
        currentIndex: sheetContent.state.methodIndex
        onActivated: index => sheetContent.state.chooseMethod(index)
    }

    Text {
        text: "Preis pro Ticket in EUR"
        color: AppTheme.mutedText
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
    }
    TextField {
        objectName: "priceField"
        Layout.fillWidth: true
        leftPadding: 44
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        font.family: AppTheme.fontFamily
        text: sheetContent.state.priceText
        onTextEdited: sheetContent.state.priceText = text

        MdIcon {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            glyph: AppIcons.currencyEur
            size: 20
        }
    }

    RowLayout {
        spacing: 8

        Text {
            Layout.fillWidth: true
            text: "Anzahl Tickets:"
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }
        RoundButton {
            objectName: "countMinus"
            enabled: sheetContent.state.canDecrease
            flat: true
            onClicked: sheetContent.state.decrease()

            contentItem: MdIcon {
                glyph: AppIcons.minus
                size: 20
                iconColor: parent.enabled ? AppTheme.text : AppTheme.mutedText
            }
        }
        Text {
            objectName: "countText"
            Layout.minimumWidth: 24
            horizontalAlignment: Text.AlignHCenter
            text: sheetContent.state.count
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 16
            font.bold: true
        }
        RoundButton {
            objectName: "countPlus"
            enabled: sheetContent.state.canIncrease
            flat: true
            onClicked: sheetContent.state.increase()

            contentItem: MdIcon {
                glyph: AppIcons.plus
                size: 20
                iconColor: parent.enabled ? AppTheme.text : AppTheme.mutedText
            }
        }
    }

    Button {
        objectName: "saveOfferButton"
        Layout.fillWidth: true
        Layout.bottomMargin: 16
        text: "Ticketangebot speichern"
        Material.background: AppTheme.primary
        Material.foreground: AppTheme.onPrimary
        onClicked: sheetContent.state.save()
    }
}
