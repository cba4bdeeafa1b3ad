pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumtra

// The user's chats in the left panel: the search field and kind chips over the list, the found
// users below the rows and, slid in from the right as the second page, the channel browser.
Item {
    id: screen

    required property ChatListScreenState state
    // How far a horizontal drag has moved the pages.
    property real swipeOffset: 0

    objectName: "ChatListScreen"
    clip: true

    // On the channel browser a back request slides back to the list.
    Keys.onEscapePressed: event => {
        event.accepted = screen.state.handleBack();
    }

    Connections {
        target: screen.state

        function onSearchCleared() {
            searchField.clear();
        }
    }

    Row {
        id: pager

        x: Math.max(-screen.width, Math.min(0, -screen.state.currentPage * screen.width + screen.swipeOffset))

        Behavior on x {
            enabled: screen.state.animatePage && !swipe.active
            NumberAnimation {
                duration: 260
                easing.type: Easing.OutCubic
            }
        }

        Item {
            id: listPage

            objectName: "chatListPage"
            width: screen.width
            height: screen.height

            LoadingView {
                anchors.fill: parent
                visible: screen.state.loading
            }

            Label {
                objectName: "chatListError"
                anchors.centerIn: parent
                width: parent.width - 32
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                visible: !screen.state.loading && screen.state.errorText !== ""
                textFormat: Text.PlainText
                text: screen.state.errorText
                color: AppTheme.mutedText
            }

            ListView {
                id: list

                objectName: "chatRows"
                anchors.fill: parent
                visible: !screen.state.loading && screen.state.errorText === ""
                topMargin: floating.height
                bottomMargin: afterRows.height
                clip: true
                model: screen.state.rooms
                // Pullable also when the rows fit.
                boundsBehavior: Flickable.DragAndOvershootBounds
                delegate: ChatTile {
                    width: list.width
                    onOpened: chatId => screen.state.openChat(chatId)
                }
                onDragEnded: {
                    if (list.verticalOvershoot < -64)
                        screen.state.refresh();
                }

                // What follows the rows scrolls with them. (A bound file's list footer cannot be
                // created on Qt 6.4.)
                Column {
                    id: afterRows

                    parent: list.contentItem
                    y: list.originY + list.contentHeight
                    width: list.width

                    Column {
                        objectName: "chatListEmpty"
                        width: parent.width
                        topPadding: 48
                        spacing: 8
                        visible: screen.state.emptyState

                        MdIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            glyph: AppIcons.messageOutline
                            size: 48
                        }

                        Label {
                            objectName: "emptyTitle"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "Noch keine Chats"
                            font: AppTheme.titleMedium
                            color: AppTheme.text
                        }

                        Label {
                            objectName: "emptyHint"
                            width: parent.width - 32
                            anchors.horizontalCenter: parent.horizontalCenter
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: "Nutze die Suche oben um einen Chat zu starten"
                            color: AppTheme.mutedText
                        }
                    }

                    Label {
                        objectName: "contactsHeading"
                        visible: screen.state.showContactResults
                        leftPadding: 16
                        topPadding: 16
                        bottomPadding: 4
                        text: "KONTAKTE"
                        font: AppTheme.chipLabelFont
                        color: AppTheme.mutedText
                    }

                    Repeater {
                        model: screen.state.showContactResults ? screen.state.searchResults : null

                        delegate: ItemDelegate {
                            id: contact

                            required property string userId
                            required property string displayName
                            required property string initial

                            objectName: "contactRow"
                            width: list.width
                            height: 64
                            onClicked: screen.state.openSearchResult(contact.userId)

                            contentItem: RowLayout {
                                spacing: 12

                                Rectangle {
                                    Layout.preferredWidth: 40
                                    Layout.preferredHeight: 40
                                    radius: 20
                                    color: AppTheme.chipBackground

                                    Label {
                                        anchors.centerIn: parent
                                        textFormat: Text.PlainText
                                        text: contact.initial
                                        color: AppTheme.text
                                    }
                                }

                                Column {
                                    Layout.fillWidth: true

                                    Label {
                                        objectName: "contactName"
                                        width: parent.width
                                        elide: Text.ElideRight
                                        textFormat: Text.PlainText
                                        text: contact.displayName
                                        font.weight: Font.DemiBold
                                        color: AppTheme.text
                                    }

                                    Label {
                                        text: "Neuen Chat starten"
                                        font: AppTheme.bodySmall
                                        color: AppTheme.mutedText
                                    }
                                }

                                MdIcon {
                                    glyph: AppIcons.chevronRight
                                }
                            }
                        }
                    }

                    Label {
                        objectName: "noContacts"
                        visible: screen.state.noContactsText !== ""
                        width: list.width
                        topPadding: 24
                        leftPadding: 16
                        rightPadding: 16
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: screen.state.noContactsText
                        color: AppTheme.mutedText
                    }
                }
            }

            BusyIndicator {
                objectName: "refreshIndicator"
                anchors.horizontalCenter: parent.horizontalCenter
                y: floating.height + 4
                width: 32
                height: 32
                visible: screen.state.refreshing
                running: visible
                Material.accent: AppTheme.primary
            }

            // The search field and the chips float over the top of the list.
            Column {
                id: floating

                width: parent.width
                padding: 8
                spacing: 8

                SearchField {
                    id: searchField

                    objectName: "chatSearchField"
                    width: parent.width - 16
                    placeholder: "Suchen oder neuen Chat starten…"
                    onEdited: text => screen.state.setSearchText(text)

                    ToolButton {
                        id: clearSearch

                        objectName: "clearSearch"
                        visible: screen.state.query !== ""
                        text: AppIcons.close
                        font.family: AppIcons.family
                        font.pixelSize: 22
                        onClicked: screen.state.clearSearch()
                        contentItem: PlainButtonLabel {
                            control: clearSearch
                        }
                    }

                    BusyIndicator {
                        objectName: "searchSpinner"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: screen.state.query === "" && screen.state.searching
                        width: 16
                        height: 16
                        running: visible
                        Material.accent: AppTheme.primary
                    }

                    ToolButton {
                        id: newGroupButton

                        objectName: "newGroupButton"
                        visible: screen.state.query === "" && !screen.state.searching && screen.state.chatReady
                        text: AppIcons.accountMultiplePlus
                        font.family: AppIcons.family
                        font.pixelSize: 22
                        ToolTip.visible: hovered
                        ToolTip.text: "Neue Gruppe"
                        onClicked: screen.state.newGroupChat()
                        contentItem: PlainButtonLabel {
                            control: newGroupButton
                        }
                    }

                    ToolButton {
                        id: channelBrowserButton

                        objectName: "channelBrowserButton"
                        visible: screen.state.query === "" && !screen.state.searching && screen.state.chatReady
                        text: AppIcons.compass
                        font.family: AppIcons.family
                        font.pixelSize: 22
                        ToolTip.visible: hovered
                        ToolTip.text: "Kanalbrowser"
                        onClicked: screen.state.currentPage = 1
                        contentItem: PlainButtonLabel {
                            control: channelBrowserButton
                        }
                    }
                }

                Flickable {
                    width: parent.width - 16
                    height: 32
                    contentWidth: chips.implicitWidth
                    flickableDirection: Flickable.HorizontalFlick
                    clip: true

                    Row {
                        id: chips

                        spacing: 8

                        FilterChip {
                            objectName: "chipContacts"
                            label: "Kontakte"
                            selected: screen.state.showContacts
                            onTapped: screen.state.showContacts = !screen.state.showContacts
                        }

                        FilterChip {
                            objectName: "chipGroups"
                            label: "Gruppen"
                            selected: screen.state.showGroups
                            onTapped: screen.state.showGroups = !screen.state.showGroups
                        }

                        FilterChip {
                            objectName: "chipEvents"
                            label: "Events"
                            selected: screen.state.showEvents
                            onTapped: screen.state.showEvents = !screen.state.showEvents
                        }
                    }
                }
            }
        }

        ChannelBrowserPanel {
            width: screen.width
            height: screen.height
            state: screen.state.channelBrowser
        }
    }

    // A sideways drag over a quarter of the width turns the page.
    DragHandler {
        id: swipe

        target: null
        yAxis.enabled: false
        onTranslationChanged: screen.swipeOffset = swipe.translation.x
        onActiveChanged: {
            if (swipe.active)
                return;
            if (screen.swipeOffset < -screen.width / 4)
                screen.state.currentPage = 1;
            else if (screen.swipeOffset > screen.width / 4)
                screen.state.currentPage = 0;
            screen.swipeOffset = 0;
        }
    }

    NewGroupSheet {
        state: screen.state.groupSheet
        onDismissed: screen.state.closeGroupSheet()
    }
}
