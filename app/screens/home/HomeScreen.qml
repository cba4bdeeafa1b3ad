pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumtra

// The home feed: one scrolling column of sections under a floating wordmark and the contacts,
// QR and profile actions.
Rectangle {
    id: screen

    required property HomeScreenState state

    objectName: "HomeScreen"
    color: AppTheme.pageBackground

    component SectionHeader: Label {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        Layout.topMargin: 12
        color: AppTheme.homeText
        font.bold: true
        font.pixelSize: 15
    }

    component EmptyHint: Rectangle {
        id: hint

        required property string text

        Layout.alignment: Qt.AlignHCenter
        implicitWidth: hintLabel.implicitWidth + 24
        implicitHeight: hintLabel.implicitHeight + 10
        radius: height / 2
        color: AppTheme.field

        Label {
            id: hintLabel

            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: hint.text
            color: AppTheme.mutedText
            font: AppTheme.bodySmall
        }
    }

    Binding {
        target: screen.state
        property: "sectionWidth"
        value: column.width
    }

    Flickable {
        id: flick

        objectName: "homeFeed"
        anchors.fill: parent
        contentWidth: width
        // Always a little taller than the view: the page scrolls also when it is short.
        contentHeight: Math.max(column.y + column.implicitHeight + 24, height + 1)
        clip: true
        ScrollBar.vertical: ScrollBar {
            id: feedScrollBar
        }

        ColumnLayout {
            id: column

            x: 16
            y: 76
            width: flick.width - 32
            spacing: 8

            SectionHeader {
                visible: rides.count > 0
                text: "MITFAHR-ANFRAGEN"
            }

            Repeater {
                id: rides

                model: screen.state.rideCards

                delegate: RequestCard {
                    required property RequestCardState modelData

                    Layout.fillWidth: true
                    state: modelData
                }
            }

            SectionHeader {
                text: "ON AIR"
            }

            ListView {
                objectName: "liveChips"
                Layout.fillWidth: true
                Layout.preferredHeight: 112
                visible: count > 0
                orientation: ListView.Horizontal
                spacing: 8
                clip: true
                model: screen.state.liveChips

                delegate: LiveStreamerChip {
                    id: liveChip

                    height: ListView.view.height
                    onTap: screen.state.tuneToLiveStation(liveChip.row.stationId)
                }
            }

            EmptyHint {
                visible: screen.state.liveChips.count === 0
                text: "Gerade kein Streamer live"
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 12

                Label {
                    Layout.fillWidth: true
                    text: "WO GEHT'S HIN?"
                    color: AppTheme.homeText
                    font.bold: true
                    font.pixelSize: 15
                }

                Rectangle {
                    objectName: "showAllEvents"
                    implicitWidth: allLabel.implicitWidth + 20
                    implicitHeight: allLabel.implicitHeight + 8
                    radius: height / 2
                    color: AppTheme.primaryTint

                    Label {
                        id: allLabel

                        anchors.centerIn: parent
                        text: "Alle zeigen"
                        color: AppTheme.primary
                        font: AppTheme.bodySmall
                    }

                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: screen.state.showAllEvents()
                    }
                }
            }

            Repeater {
                model: screen.state.gatherings

                delegate: GatheringHomeCard {
                    required property int index

                    Layout.fillWidth: true
                    onOpenChat: screen.state.openGatheringChat(index)
                }
            }

            ListView {
                objectName: "eventGrid"
                Layout.fillWidth: true
                Layout.preferredHeight: 310
                visible: count > 0
                orientation: ListView.Horizontal
                spacing: 8
                clip: true
                model: screen.state.eventColumns

                delegate: Column {
                    id: eventColumn

                    required property var row

                    width: eventColumn.row.width
                    spacing: 8

                    Repeater {
                        model: eventColumn.row.events

                        delegate: EventCard {
                            required property var modelData

                            width: eventColumn.width
                            height: 98
                            event: modelData.event
                            compact: true
                            bandMaxLines: 3
                            tag: modelData.tag
                            onTap: screen.state.openEvent(modelData.target)
                        }
                    }
                }
            }

            EmptyHint {
                visible: screen.state.gatherings.count === 0 && screen.state.eventColumns.count === 0
                text: "Keine aktiven Events"
            }

            SectionHeader {
                text: "AKTIVE TRINKER"
            }

            GridView {
                objectName: "activeDrinkers"
                Layout.fillWidth: true
                // Three rows of 72 px with 8 px between: 232 px of tiles in three cells of 80 px.
                Layout.preferredHeight: 240
                visible: count > 0
                flow: GridView.FlowTopToBottom
                cellWidth: screen.state.tileWidth + 8
                cellHeight: 80
                clip: true
                model: screen.state.activeDrinkers

                delegate: BeerDrinkerRow {
                    required property int index

                    width: screen.state.tileWidth
                    height: 72
                    onTap: screen.state.openActiveDrinker(index)
                }
            }

            EmptyHint {
                visible: screen.state.activeDrinkers.count === 0
                text: "Gerade trinkt niemand"
            }

            SectionHeader {
                text: "TRINKER (24H)"
            }

            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
                visible: screen.state.recentDrinkersLoading
                running: visible
                Material.accent: AppTheme.primary
            }

            Flow {
                Layout.fillWidth: true
                visible: screen.state.recentDrinkers.count > 0
                spacing: 4

                Repeater {
                    model: screen.state.recentDrinkers

                    delegate: DrinkerBadge {
                        required property int index

                        onTap: screen.state.openRecentDrinker(index)
                    }
                }
            }

            EmptyHint {
                visible: !screen.state.recentDrinkersLoading && screen.state.recentDrinkers.count === 0
                text: "Keine Trinker in den letzten 24h"
            }
        }
    }

    // The band the wordmark and the actions float on: what scrolls under them is hidden and
    // takes no taps; once scrolled, a line marks its edge.
    Rectangle {
        objectName: "homeFrame"
        width: parent.width - feedScrollBar.width
        height: 68
        color: screen.color

        MouseArea {
            anchors.fill: parent
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            visible: flick.contentY > 0
            color: AppTheme.divider
        }
    }

    LumtraWordmark {
        x: 16
        y: 20
        width: 120
        height: 27
        fontSize: 24
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: 14
        spacing: 4

        ToolButton {
            id: contactsAction

            objectName: "contactsAction"
            text: AppIcons.accountMultiple
            font.family: AppIcons.family
            font.pixelSize: 24
            ToolTip.visible: hovered
            ToolTip.text: "Kontakteverwaltung"
            onClicked: screen.state.openFriends()

            Rectangle {
                objectName: "friendRequestBadge"
                visible: screen.state.pendingFriendRequests > 0
                x: parent.width - width - 4
                y: 4
                width: Math.max(18, badgeLabel.implicitWidth + 8)
                height: 16
                radius: 8
                color: AppTheme.error

                Label {
                    id: badgeLabel

                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: "+" + screen.state.pendingFriendRequests
                    color: AppTheme.homeText
                    font.pixelSize: 10
                    font.bold: true
                }
            }
            contentItem: PlainButtonLabel {
                control: contactsAction
            }
        }

        ToolButton {
            id: qrAction

            objectName: "qrAction"
            text: AppIcons.qrcodeScan
            font.family: AppIcons.family
            font.pixelSize: 24
            ToolTip.visible: hovered
            ToolTip.text: "QR-Code / Freunde"
            onClicked: screen.state.qr.openSheet()
            contentItem: PlainButtonLabel {
                control: qrAction
            }
        }

        ToolButton {
            objectName: "profileAction"
            ToolTip.visible: hovered
            ToolTip.text: "Profil"
            onClicked: screen.state.openProfile()
            contentItem: Rectangle {
                implicitWidth: 30
                implicitHeight: 30
                radius: 15
                color: "transparent"
                border.color: AppTheme.primary
                border.width: 1

                ChatAvatar {
                    anchors.centerIn: parent
                    avatarUrl: screen.state.selfAvatarUrl
                    name: screen.state.selfName
                    chatType: "direct"
                    radius: 12
                }
            }
        }
    }

    QrCodeSheet {
        state: screen.state.qr.sheet
        onClosed: screen.state.qr.sheetClosed()
    }

    GatheringItemDialog {
        choice: screen.state.qr.itemChoice
    }

    AddFriendDialog {
        question: screen.state.qr.addFriend
    }
}
