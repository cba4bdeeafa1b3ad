pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Lumtra

// The friends page: the own card with the friend QR code, then the requests received, the
// friends and the requests sent, each a section of cards.
Rectangle {
    id: screen

    required property FriendsScreenState state
    // The picture an avatar opened full-window; empty while none is.
    property string viewerUrl: ""

    objectName: "FriendsScreen"
    color: AppTheme.pageBackground
    focus: true
    Keys.onPressed: event => {
        if (event.key === Qt.Key_F5) {
            screen.state.reload();
            event.accepted = true;
        }
    }

    component SectionHeader: Row {
        id: header

        required property string title
        required property int count
        required property color tint

        spacing: 8
        topPadding: 16
        bottomPadding: 8

        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: header.title
            color: header.tint
            font: AppTheme.titleMedium
        }

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(22, countLabel.implicitWidth + 10)
            height: 22
            radius: 11
            color: "transparent"
            border.color: header.tint

            Label {
                id: countLabel

                anchors.centerIn: parent
                text: header.count
                color: header.tint
                font: AppTheme.bodySmall
            }
        }
    }

    // One card of a section: avatar, name and status, and what the section adds at the end.
    component FriendCard: ItemDelegate {
        id: card

        required property int index
        required property string entryId
        required property string label
        required property string status
        required property bool online
        required property string avatarUrl
        required property int section

        objectName: "friendCard"
        width: content.width
        height: 68
        opacity: card.section === FriendsScreenState.PendingOut ? 0.6 : 1
        onClicked: screen.state.openProfile(card.section, card.index)

        background: Rectangle {
            radius: 12
            color: AppTheme.cardColor
            border.color: card.section === FriendsScreenState.PendingIn ? AppTheme.warning : AppTheme.cardBorder
        }

        contentItem: RowLayout {
            spacing: 12

            Item {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40

                ChatAvatar {
                    objectName: "friendAvatar"
                    avatarUrl: card.avatarUrl
                    name: card.label
                    chatType: "direct"
                    radius: 20
                }

                Rectangle {
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    width: 12
                    height: 12
                    radius: 6
                    visible: card.section === FriendsScreenState.Friends && card.online
                    color: AppTheme.success
                    border.color: AppTheme.cardColor
                    border.width: 2
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        if (card.avatarUrl !== "")
                            screen.viewerUrl = card.avatarUrl;
                        else
                            screen.state.openProfile(card.section, card.index);
                    }
                }
            }

            Column {
                Layout.fillWidth: true

                Label {
                    width: parent.width
                    elide: Text.ElideRight
                    text: card.label
                    color: AppTheme.text
                    font: AppTheme.bodyLarge
                }

                Label {
                    width: parent.width
                    elide: Text.ElideRight
                    visible: card.section !== FriendsScreenState.PendingOut
                    text: card.section === FriendsScreenState.PendingIn ? "Möchte dein Freund sein" : card.status
                    color: card.section === FriendsScreenState.Friends && card.online ? AppTheme.success : AppTheme.mutedText
                    font: AppTheme.bodySmall
                }
            }

            // Only the part of its section shows.
            Row {

                MdIcon {
                    visible: card.section === FriendsScreenState.Friends
                    glyph: AppIcons.check
                    iconColor: AppTheme.amber
                }

                Button {
                    objectName: "acceptButton"
                    visible: card.section === FriendsScreenState.PendingIn
                    text: "Annehmen"
                    Material.background: AppTheme.success
                    Material.foreground: AppTheme.onSuccess
                    onClicked: screen.state.accept(card.index)
                }

                Row {
                    visible: card.section === FriendsScreenState.PendingOut
                    spacing: 4

                    MdIcon {
                        glyph: AppIcons.timerSand
                        size: 18
                    }

                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Ausstehend"
                        color: AppTheme.mutedText
                        font: AppTheme.bodySmall
                    }
                }
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: screen.state.showSpinner
        running: visible
    }

    Flickable {
        id: list

        objectName: "friendsList"
        anchors.fill: parent
        anchors.topMargin: 72
        visible: !screen.state.showSpinner
        contentHeight: content.implicitHeight + 32
        clip: true
        // Pulled down far enough and let go: load again.
        onDragEnded: {
            if (list.contentY < -72)
                screen.state.reload();
        }

        Column {
            id: content

            x: 16
            width: list.width - 32
            spacing: 8

            ItemDelegate {
                objectName: "ownCard"
                width: parent.width
                height: 76
                background: Rectangle {
                    radius: 12
                    color: AppTheme.cardColor
                    border.color: AppTheme.cardBorder
                }

                contentItem: RowLayout {
                    spacing: 12

                    RoundButton {
                        objectName: "ownQrBadge"
                        Layout.preferredWidth: 52
                        Layout.preferredHeight: 52
                        text: "🍺"
                        font.pixelSize: 24
                        onClicked: screen.state.openQrSheet()

                        MdIcon {
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            glyph: AppIcons.qrcode
                            iconColor: AppTheme.text
                            size: 14
                        }
                    }

                    Column {
                        Layout.fillWidth: true

                        Label {
                            objectName: "ownName"
                            width: parent.width
                            elide: Text.ElideRight
                            text: screen.state.ownName
                            color: AppTheme.text
                            font: AppTheme.titleMedium
                        }

                        Label {
                            objectName: "ownHint"
                            text: "Tippe auf 🍺 für deinen QR-Code"
                            color: AppTheme.mutedText
                            font: AppTheme.bodySmall

                            TapHandler {
                                onTapped: screen.state.openChats()
                            }
                        }
                    }

                    Button {
                        objectName: "ownQrButton"
                        flat: true
                        text: "QR"
                        onClicked: screen.state.openQrSheet()
                    }
                }
            }

            SectionHeader {
                visible: screen.state.pendingIn.count > 0
                title: "Anfragen"
                count: screen.state.pendingIn.count
                tint: AppTheme.warning
            }

            Repeater {
                model: screen.state.pendingIn
                delegate: FriendCard {
                    section: FriendsScreenState.PendingIn
                }
            }

            SectionHeader {
                visible: screen.state.friends.count > 0
                title: "Freunde"
                count: screen.state.friends.count
                tint: AppTheme.amber
            }

            Repeater {
                model: screen.state.friends
                delegate: FriendCard {
                    section: FriendsScreenState.Friends
                }
            }

            Column {
                objectName: "friendsEmpty"
                width: parent.width
                visible: screen.state.showEmptyState
                topPadding: 32
                bottomPadding: 32
                spacing: 8

                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "🍺"
                    font.pixelSize: 48
                }

                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Noch keine Freunde"
                    color: AppTheme.text
                    font: AppTheme.titleMedium
                }

                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: "Scanne den QR-Code eines Freundes\num ihn hinzuzufügen."
                    color: AppTheme.mutedText
                    font: AppTheme.bodyMedium
                }
            }

            SectionHeader {
                visible: screen.state.pendingOut.count > 0
                title: "Ausstehend"
                count: screen.state.pendingOut.count
                tint: AppTheme.mutedText
            }

            Repeater {
                model: screen.state.pendingOut
                delegate: FriendCard {
                    section: FriendsScreenState.PendingOut
                }
            }
        }
    }

    ChatTopHeader {
        anchors.left: parent.left
        anchors.right: parent.right
        showBack: true
        title: "Freunde"
        chatType: "group"
        showRadio: true
        showCall: false
        onBack: screen.state.back()
    }

    QrCodeSheet {
        state: screen.state.qrSheet
        onClosed: screen.state.qrSheetClosed()
    }

    AddFriendDialog {
        question: screen.state.addFriend
    }

    Popup {
        objectName: "friendImageViewer"
        parent: Overlay.overlay
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        padding: 0
        modal: true
        focus: true
        closePolicy: Popup.NoAutoClose
        visible: screen.viewerUrl !== ""
        background: null

        contentItem: FullscreenImageViewerPage {
            imageUrl: screen.viewerUrl
            onCloseRequested: screen.viewerUrl = ""
        }
    }
}
