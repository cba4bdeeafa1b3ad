import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumtra

// The partner of a direct chat: who it is, a friend request, and what the two share.
ColumnLayout {
    id: view

    required property ChatDetailScreenState state
    readonly property var partner: view.state.partner

    spacing: 8

    ChatAvatar {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 16
        avatarUrl: view.partner.avatarUrl ?? ""
        name: view.partner.displayName ?? ""
        chatType: "direct"
        radius: 48
        showRing: true
    }
    Text {
        Layout.alignment: Qt.AlignHCenter
        text: view.partner.displayName ?? ""
        color: AppTheme.text
        font.family: AppTheme.fontFamily
        font.pixelSize: 20
        font.bold: true
    }
    PresenceLine {
        Layout.alignment: Qt.AlignHCenter
        online: view.partner.online === true
    }
    Label {
        Layout.alignment: Qt.AlignHCenter
        visible: view.partner.isFriend === true
        text: "Bereits befreundet"
        color: AppTheme.success
    }
    Button {
        objectName: "partnerFriendButton"
        Layout.alignment: Qt.AlignHCenter
        visible: view.partner.isFriend !== true
        highlighted: true
        text: "Als Freund hinzufügen"
        onClicked: view.state.sendPartnerFriendRequest()
    }
    MutualSections {
        Layout.fillWidth: true
        loading: view.state.mutualLoading
        loaded: view.state.mutualLoaded
        groups: view.state.mutualGroups
        events: view.state.mutualEvents
        friends: view.state.mutualFriends
        onGroupTapped: chatId => view.state.openMutualGroup(chatId)
        onEventTapped: chatId => view.state.openMutualEvent(chatId)
    }
}
