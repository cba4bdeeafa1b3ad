pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumtra

// The ticket offers in the participants box: the own offer with selling and removing it, the
// other members' open offers with "Anfragen", and the offer and count sheets.
ColumnLayout {
    id: section

    required property EventTicketOffersState offers

    objectName: "ticketOffersSection"
    spacing: 8

    component SmallChip: Rectangle {
        id: chip

        required property string label

        implicitWidth: chipText.implicitWidth + 16
        implicitHeight: 22
        radius: 11
        color: AppTheme.chipBackground

        Text {
            id: chipText

            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: chip.label
            color: AppTheme.secondaryText
            font.family: AppTheme.fontFamily
            font.pixelSize: 11
        }
    }

    Text {
        objectName: "ownOfferLine"
        Layout.fillWidth: true
        visible: section.offers.hasOwnOffer
        textFormat: Text.PlainText
        text: section.offers.ownOfferLine
        wrapMode: Text.Wrap
        color: AppTheme.secondaryText
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
    }
    RowLayout {
        Layout.fillWidth: true
        visible: section.offers.hasOwnOffer
        spacing: 8

        Button {
            objectName: "markSoldButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: "Als verkauft markieren"
            enabled: section.offers.canMarkSold
            flat: true
            onClicked: section.offers.markSold()
        }
        Button {
            objectName: "removeOfferButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: "Ticketangebot entfernen"
            flat: true
            Material.foreground: AppTheme.destructive
            onClicked: section.offers.removeOffer()
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 4
        implicitHeight: 1
        visible: section.offers.otherOfferRows.length > 0
        color: AppTheme.divider
    }
    Text {
        visible: section.offers.otherOfferRows.length > 0
        text: "Verfügbare Angebote"
        color: AppTheme.text
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        font.bold: true
    }
    Repeater {
        model: section.offers.otherOfferRows
        delegate: RowLayout {
            id: offerRow

            required property var modelData
            required property int index

            objectName: "otherOfferRow"
            Layout.fillWidth: true
            spacing: 10

            Item {
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36

                Rectangle {
                    anchors.fill: parent
                    visible: picture.status !== RoundImage.Ready
                    radius: width / 2
                    color: AppTheme.avatarFill

                    Text {
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: offerRow.modelData.initial
                        color: AppTheme.onPrimary
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                        font.bold: true
                    }
                }
                RoundImage {
                    id: picture

                    anchors.fill: parent
                    source: offerRow.modelData.avatarUrl
                    sourceSize: Qt.size(72, 72)
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Text {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: offerRow.modelData.name
                    elide: Text.ElideRight
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    font.bold: true
                }
                Text {
                    objectName: "offerDetailLine"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: offerRow.modelData.detailLine
                    wrapMode: Text.Wrap
                    color: AppTheme.mutedText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                }
                Row {
                    spacing: 6
                    visible: offerRow.modelData.active || offerRow.modelData.mutualText !== ""

                    SmallChip {
                        visible: offerRow.modelData.active
                        label: "Aktiv"
                    }
                    SmallChip {
                        visible: offerRow.modelData.mutualText !== ""
                        label: offerRow.modelData.mutualText
                    }
                }
            }
            Button {
                objectName: "requestTicketsButton"
                text: "Anfragen"
                Material.background: AppTheme.primary
                Material.foreground: AppTheme.onPrimary
                onClicked: section.offers.requestTickets(offerRow.index)
            }
        }
    }

    BottomSheet {
        objectName: "ticketOfferSheet"
        wanted: section.offers.offerSheet !== null
        onClosed: section.offers.closeOfferSheet()

        // A repeater of one, not a Loader: this Qt's Loader cannot make components bound to this file.
        Repeater {
            model: section.offers.offerSheet ? [section.offers.offerSheet] : []
            delegate: TicketOfferSheet {
                required property TicketOfferSheetState modelData

                x: 16
                width: parent.width - 32
                state: modelData
            }
        }
    }

    BottomSheet {
        objectName: "ticketCountSheet"
        wanted: section.offers.countChoices.length > 0
        onClosed: section.offers.closeCountSheet()

        Repeater {
            model: section.offers.countChoices
            delegate: ItemDelegate {
                id: choice

                required property string modelData
                required property int index

                objectName: "countChoice"
                width: parent.width
                text: choice.modelData
                onClicked: section.offers.chooseCount(choice.index)
                contentItem: PlainButtonLabel {
                    control: choice
                }
            }
        }
    }
}
