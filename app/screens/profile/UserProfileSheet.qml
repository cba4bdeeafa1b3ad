import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumtra

// A member's profile: avatar, name, presence, ratings, the actions and what the user shares with
// the member.
ColumnLayout {
    id: content

    required property UserProfileSheetState state

    spacing: 8

    component RatingChip: Rectangle {
        id: chip

        required property string label
        required property string rating

        Layout.preferredWidth: 150
        implicitHeight: chipColumn.implicitHeight + 16
        radius: 10
        color: AppTheme.chipBackground

        Column {
            id: chipColumn

            anchors.centerIn: parent
            spacing: 2

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: chip.label
                color: AppTheme.mutedText
                font.family: AppTheme.fontFamily
                font.pixelSize: 11
            }
            Text {
                objectName: "rating"
                anchors.horizontalCenter: parent.horizontalCenter
                text: chip.rating
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
            }
        }
    }

    component StatusChip: Label {
        padding: 8
        color: AppTheme.success
        background: Rectangle {
            radius: 14
            color: AppTheme.chipBackground
        }
    }

    BusyIndicator {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 48
        visible: content.state.loading
        running: visible
    }

    ColumnLayout {
        objectName: "profileContent"
        Layout.fillWidth: true
        visible: !content.state.loading
        spacing: 8

        ChatAvatar {
            objectName: "profileAvatar"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            avatarUrl: content.state.avatarUrl
            name: content.state.initialsName
            chatType: "direct"
            radius: 52
            showRing: true

            TapHandler {
                onTapped: content.state.openAvatar()
            }
        }
        Text {
            objectName: "profileName"
            Layout.alignment: Qt.AlignHCenter
            text: content.state.displayName
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 20
            font.bold: true
        }
        Text {
            objectName: "profileSubtitle"
            Layout.alignment: Qt.AlignHCenter
            visible: text !== ""
            text: content.state.subtitle
            color: AppTheme.mutedText
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
        }
        PresenceLine {
            Layout.alignment: Qt.AlignHCenter
            online: content.state.online
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 12

            RatingChip {
                label: "Als Verkäufer"
                rating: content.state.sellerRating
            }
            RatingChip {
                label: "Als Käufer"
                rating: content.state.buyerRating
            }
        }
        StatusChip {
            Layout.alignment: Qt.AlignHCenter
            visible: content.state.isOwnSheet
            text: "Das bist du"
            color: AppTheme.text
        }
        RowLayout {
            objectName: "profileActions"
            Layout.alignment: Qt.AlignHCenter
            visible: !content.state.isOwnSheet
            spacing: 12

            Button {
                objectName: "writeButton"
                flat: true
                text: "Schreiben"
                onClicked: content.state.write()
            }
            Button {
                objectName: "befriendButton"
                visible: content.state.friendState === "add"
                enabled: !content.state.requesting
                highlighted: true
                text: "Befreunden"
                onClicked: content.state.befriend()
            }
            StatusChip {
                objectName: "friendChip"
                visible: content.state.friendState !== "add"
                text: content.state.friendState === "sent" ? "Anfrage gesendet" : "Befreundet"
            }
        }
        MutualSections {
            Layout.fillWidth: true
            loading: false
            loaded: content.state.mutualLoaded
            groups: content.state.mutualGroups
            events: content.state.mutualEvents
            friends: content.state.mutualFriends
            onGroupTapped: chatId => content.state.openGroup(chatId)
            onEventTapped: chatId => content.state.openEvent(chatId)
            onFriendTapped: userId => content.state.openFriend(userId)
        }
    }
}
