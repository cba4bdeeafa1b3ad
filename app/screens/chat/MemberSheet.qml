import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumtra

// The member sheet's content: who it is, a friend request, a direct message and the role row.
ColumnLayout {
    id: content

    required property MemberSheetState state

    spacing: 8

    component ActionRow: ItemDelegate {
        id: actionRow

        required property string glyph
        required property string label
        property color tint: AppTheme.text
        property bool busy: false

        Layout.fillWidth: true
        enabled: !busy
        contentItem: RowLayout {
            spacing: 12

            Item {
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24

                MdIcon {
                    anchors.centerIn: parent
                    visible: !actionRow.busy
                    glyph: actionRow.glyph
                    iconColor: actionRow.tint
                }
                BusyIndicator {
                    anchors.fill: parent
                    visible: actionRow.busy
                    running: visible
                }
            }
            Text {
                Layout.fillWidth: true
                text: actionRow.label
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
            }
        }
    }

    ChatAvatar {
        Layout.alignment: Qt.AlignHCenter
        avatarUrl: content.state.avatarUrl
        name: content.state.displayName
        chatType: "direct"
        radius: 40
        showRing: true
    }
    Text {
        Layout.alignment: Qt.AlignHCenter
        text: content.state.displayName
        color: AppTheme.text
        font.family: AppTheme.fontFamily
        font.pixelSize: 20
        font.bold: true
    }
    PresenceLine {
        Layout.alignment: Qt.AlignHCenter
        online: content.state.online
    }
    ActionRow {
        visible: content.state.isMe
        enabled: false
        glyph: AppIcons.account
        label: "Das bist du"
    }
    ActionRow {
        objectName: "friendRow"
        visible: !content.state.isMe
        glyph: content.state.requestSent || content.state.isFriend ? AppIcons.check : AppIcons.accountPlus
        tint: content.state.requestSent || content.state.isFriend ? AppTheme.success : AppTheme.primary
        label: content.state.requestSent ? "Anfrage gesendet" : content.state.isFriend ? "Bereits befreundet" : "Als Freund hinzufügen"
        busy: content.state.sendingRequest
        onClicked: content.state.sendFriendRequest()
    }
    ActionRow {
        objectName: "messageRow"
        visible: !content.state.isMe
        glyph: AppIcons.message
        label: "Nachricht senden"
        onClicked: content.state.sendMessage()
    }
    ActionRow {
        objectName: "roleRow"
        visible: content.state.hasRoleRow
        glyph: content.state.roleRowRemoves ? AppIcons.accountMinus : AppIcons.shield
        tint: content.state.roleRowRemoves ? AppTheme.mutedText : AppTheme.amber
        label: content.state.roleRowText
        busy: content.state.roleBusy
        onClicked: content.state.changeRole()
    }
}
