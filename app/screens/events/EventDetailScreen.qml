pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumtra

// One event: a spinner while it loads, the error, or the header with the event's date and
// price, the participants box with the RSVP and chat buttons, the travel lines and map, venue,
// flyer, bands, description and the ticket link.
Rectangle {
    id: screen

    required property EventDetailScreenState state

    objectName: "EventDetailScreen"
    color: AppTheme.pageBackground

    component SectionHeader: Text {
        textFormat: Text.PlainText
        Layout.topMargin: 24
        Layout.bottomMargin: 10
        color: AppTheme.primary
        font.family: AppTheme.fontFamily
        font.pixelSize: 11
        font.weight: Font.ExtraBold
        font.letterSpacing: 1.5
    }

    component InfoRow: RowLayout {
        id: row

        required property string glyph
        required property string text

        Layout.bottomMargin: 8
        spacing: 10

        MdIcon {
            glyph: row.glyph
            size: 16
            iconColor: AppTheme.primary
        }
        Text {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: row.text
            wrapMode: Text.Wrap
            color: AppTheme.secondaryText
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }
    }

    // A full-width button with a leading icon; `busy` shows a small spinner in its place.
    component IconButton: Button {
        id: iconButton

        property string glyph
        property bool busy: false
        property bool filled: false

        Layout.fillWidth: true
        Material.background: filled ? AppTheme.primary : AppTheme.chipBackground
        Material.foreground: filled ? AppTheme.onPrimary : AppTheme.text

        contentItem: RowLayout {
            spacing: 8

            Item {
                Layout.fillWidth: true
            }
            BusyIndicator {
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
                visible: iconButton.busy
                running: visible
                Material.accent: AppTheme.onPrimary
            }
            MdIcon {
                visible: !iconButton.busy
                glyph: iconButton.glyph
                size: 18
                iconColor: iconButton.enabled ? iconButton.Material.foreground : AppTheme.mutedText
            }
            Text {
                textFormat: Text.PlainText
                text: iconButton.text
                color: iconButton.enabled ? iconButton.Material.foreground : AppTheme.mutedText
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.bold: true
            }
            Item {
                Layout.fillWidth: true
            }
        }
    }

    LoadingView {
        anchors.fill: parent
        visible: screen.state.loading
    }

    Text {
        objectName: "eventError"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: screen.state.errorText !== ""
        textFormat: Text.PlainText
        text: screen.state.errorText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: AppTheme.mutedText
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
    }

    ColumnLayout {
        anchors.fill: parent
        visible: screen.state.hasEvent
        spacing: 0

        ChatTopHeader {
            Layout.fillWidth: true
            showBack: true
            title: screen.state.title
            avatarUrl: screen.state.flyerUrl
            chatType: "event"
            onBack: screen.state.back()
        }

        Flickable {
            id: scroller

            objectName: "eventScroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // A drag on the travel map moves the map, not the page.
            interactive: !screen.state.eventMapInteracting
            contentHeight: content.implicitHeight + 48

            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: content

                // Lines stay readable on a wide window.
                width: Math.min(scroller.width - 32, 720)
                x: (scroller.width - width) / 2
                y: 16
                spacing: 0

                InfoRow {
                    objectName: "eventDateRow"
                    visible: screen.state.dateText !== ""
                    glyph: AppIcons.calendar
                    text: screen.state.dateText
                }
                InfoRow {
                    objectName: "eventPriceRow"
                    visible: screen.state.priceText !== ""
                    glyph: AppIcons.currencyEur
                    text: screen.state.priceText
                }

                SectionHeader {
                    text: "TEILNEHMEN"
                }
                Rectangle {
                    objectName: "participantsBox"
                    Layout.fillWidth: true
                    implicitHeight: box.implicitHeight + 32
                    radius: 12
                    color: AppTheme.cardColor
                    border.width: 1
                    border.color: screen.state.attending ? AppTheme.alpha(AppTheme.primary, 0.5) : AppTheme.divider

                    ColumnLayout {
                        id: box

                        anchors.fill: parent
                        anchors.margins: 16
                        spacing: 12

                        RowLayout {
                            spacing: 8

                            MdIcon {
                                glyph: screen.state.attending ? AppIcons.checkCircle : AppIcons.accountMultiple
                                size: 20
                                iconColor: screen.state.attending ? AppTheme.primary : AppTheme.mutedText
                            }
                            Text {
                                objectName: "participantsText"
                                textFormat: Text.PlainText
                                text: screen.state.participantsText
                                color: AppTheme.text
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 14
                            }
                        }

                        RowLayout {
                            spacing: 8

                            IconButton {
                                objectName: "rsvpButton"
                                Layout.preferredWidth: 1
                                text: screen.state.past ? "Vorbei" : screen.state.attending ? "Absagen" : "Zusagen"
                                glyph: screen.state.past ? AppIcons.calendarRemove : screen.state.attending ? AppIcons.closeCircle : AppIcons.check
                                filled: !screen.state.past && !screen.state.attending
                                busy: screen.state.busy
                                enabled: !screen.state.past && !screen.state.busy
                                onClicked: screen.state.rsvpTap()
                            }
                            IconButton {
                                objectName: "ticketOfferButton"
                                Layout.preferredWidth: 1
                                text: screen.state.ticketOffers.ticketButtonText
                                glyph: AppIcons.ticket
                                enabled: !screen.state.past
                                onClicked: screen.state.ticketOffers.editOffer()
                            }
                        }

                        TicketOffersSection {
                            Layout.fillWidth: true
                            offers: screen.state.ticketOffers
                        }

                        IconButton {
                            objectName: "editTransportButton"
                            visible: screen.state.showEditTransport
                            text: "Anreise bearbeiten"
                            glyph: AppIcons.mapMarker
                            enabled: !screen.state.busy
                            onClicked: screen.state.editTransportTap()
                        }

                        EventSleepSection {
                            Layout.fillWidth: true
                            lines: screen.state.travelLines
                            busy: screen.state.busy
                        }

                        IconButton {
                            objectName: "eventChatButton"
                            visible: screen.state.showEventChat
                            text: "Event-Chat öffnen"
                            glyph: AppIcons.message
                            onClicked: screen.state.openEventChat()
                        }
                        IconButton {
                            objectName: "rideChatButton"
                            visible: screen.state.showRideChat
                            text: "Fahrgemeinschaft-Chat öffnen"
                            glyph: AppIcons.car
                            onClicked: screen.state.openRideChat()
                        }
                    }
                }

                EventTravelLinesSection {
                    Layout.fillWidth: true
                    lines: screen.state.travelLines
                }

                SectionHeader {
                    objectName: "travelMapHeader"
                    visible: screen.state.travelMap.showSection
                    text: "ANREISE KARTE"
                }
                // Only with a venue point: a one-item repeater, as a loader cannot build it here.
                Repeater {
                    model: screen.state.travelMap.showSection && screen.state.travelMap.map ? 1 : 0

                    EventTravelMap {
                        Layout.fillWidth: true
                        Layout.preferredHeight: implicitHeight
                        bridge: screen.state.travelMap.map
                    }
                }

                SectionHeader {
                    visible: screen.state.showVenue
                    text: "LOCATION"
                }
                ItemDelegate {
                    objectName: "venueCard"
                    Layout.fillWidth: true
                    visible: screen.state.showVenue
                    padding: 12
                    onClicked: screen.state.openVenue()

                    background: Rectangle {
                        radius: 12
                        color: AppTheme.cardColor
                        border.width: 1
                        border.color: AppTheme.divider
                    }
                    contentItem: RowLayout {
                        spacing: 12

                        RoundImage {
                            Layout.preferredWidth: 48
                            Layout.preferredHeight: 48
                            visible: screen.state.venueImageUrl !== "" && status === RoundImage.Ready
                            source: screen.state.venueImageUrl
                            sourceSize: Qt.size(96, 96)
                            cornerRadius: 8
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2

                            Text {
                                objectName: "venueName"
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                text: screen.state.venueName
                                elide: Text.ElideRight
                                color: AppTheme.text
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 15
                                font.bold: true
                            }
                            Text {
                                Layout.fillWidth: true
                                visible: text !== ""
                                textFormat: Text.PlainText
                                text: screen.state.venueLine
                                elide: Text.ElideRight
                                color: AppTheme.mutedText
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 13
                            }
                        }
                        MdIcon {
                            glyph: AppIcons.chevronRight
                            size: 20
                        }
                    }
                }

                SectionHeader {
                    visible: screen.state.flyerUrl !== ""
                    text: "FLYER"
                }
                Rectangle {
                    objectName: "flyerBox"
                    Layout.fillWidth: true
                    Layout.preferredHeight: width / 0.75
                    visible: screen.state.flyerUrl !== ""
                    radius: 12
                    color: flyer.status === Image.Error ? AppTheme.field : "transparent"
                    border.width: 1
                    border.color: AppTheme.divider

                    Image {
                        id: flyer

                        anchors.fill: parent
                        anchors.margins: 1
                        source: screen.state.flyerUrl
                        // Decoded at the size shown, not at what the poster's file holds.
                        sourceSize.width: Math.max(1, Math.ceil(flyer.width))
                        sourceSize.height: Math.max(1, Math.ceil(flyer.height))
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                    }

                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: screen.state.openFlyer()
                    }
                }

                SectionHeader {
                    visible: screen.state.bands.length > 0
                    text: "BANDS"
                }
                Repeater {
                    model: screen.state.bands
                    delegate: ItemDelegate {
                        id: bandRow

                        required property var modelData
                        required property int index

                        objectName: "bandRow"
                        Layout.fillWidth: true
                        enabled: modelData.tappable
                        onClicked: screen.state.openBand(bandRow.index)

                        contentItem: RowLayout {
                            spacing: 12

                            MdIcon {
                                glyph: AppIcons.musicNote
                                size: 20
                                iconColor: AppTheme.primary
                            }
                            Text {
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                text: bandRow.modelData.name
                                elide: Text.ElideRight
                                color: AppTheme.text
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                            }
                            MdIcon {
                                glyph: AppIcons.chevronRight
                                size: 20
                            }
                        }
                    }
                }

                SectionHeader {
                    visible: screen.state.description !== ""
                    text: "INFO"
                }
                Text {
                    objectName: "eventDescription"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: screen.state.description
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppTheme.secondaryText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    lineHeight: 1.3
                }

                IconButton {
                    objectName: "ticketLinkButton"
                    Layout.topMargin: 24
                    visible: screen.state.hasTicketLink
                    text: "Tickets kaufen"
                    glyph: AppIcons.ticket
                    filled: true
                    onClicked: screen.state.buyTickets()
                }
            }
        }
    }
}
