pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumtra

// The details of one chat: notification level, members and leaving for groups and event chats;
// the partner and what the user shares with them for direct chats.
Rectangle {
    id: screen

    required property ChatDetailScreenState state
    readonly property var partner: screen.state.partner

    objectName: "ChatDetailScreen"
    color: AppTheme.pageBackground

    component Caption: Text {
        textFormat: Text.PlainText
        Layout.leftMargin: 16
        Layout.topMargin: 16
        color: AppTheme.mutedText
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
        font.bold: true
    }

    component RoleBadge: Rectangle {
        id: badge

        required property string label
        required property color tint

        implicitWidth: badgeText.implicitWidth + 12
        implicitHeight: 18
        radius: 9
        color: AppTheme.alpha(tint, 0.15)
        border.color: AppTheme.alpha(tint, 0.5)

        Text {
            id: badgeText

            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: badge.label
            color: badge.tint
            font.family: AppTheme.fontFamily
            font.pixelSize: 11
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ChatTopHeader {
            Layout.fillWidth: true
            showBack: true
            title: screen.state.title
            avatarUrl: screen.state.avatarUrl
            chatType: screen.state.chatType
            showRadio: true
            showCall: true
            onBack: screen.state.back()
            onCall: screen.state.openCall()
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: page.implicitHeight + 24

            ColumnLayout {
                id: page

                width: parent.width
                spacing: 0

                Button {
                    objectName: "eventButton"
                    Layout.margins: 16
                    visible: screen.state.showEventButton
                    flat: true
                    text: "Zum Event"
                    onClicked: screen.state.openEvent()
                }

                Caption {
                    visible: screen.state.groupLike
                    text: "BENACHRICHTIGUNGEN"
                }
                RowLayout {
                    objectName: "notifSegments"
                    Layout.fillWidth: true
                    Layout.margins: 16
                    visible: screen.state.groupLike
                    spacing: 0

                    Repeater {
                        model: [
                            {
                                value: "default",
                                glyph: AppIcons.tune,
                                label: "Standard"
                            },
                            {
                                value: "loud",
                                glyph: AppIcons.volumeHigh,
                                label: "Laut"
                            },
                            {
                                value: "silent",
                                glyph: AppIcons.volumeOff,
                                label: "Still"
                            },
                            {
                                value: "off",
                                glyph: AppIcons.bellOff,
                                label: "Aus"
                            }
                        ]
                        delegate: AbstractButton {
                            id: segment

                            required property var modelData
                            readonly property bool selected: screen.state.notifLevel === modelData.value

                            objectName: "segment_" + modelData.value
                            Layout.fillWidth: true
                            implicitHeight: 40
                            onClicked: screen.state.setNotifLevel(segment.modelData.value)

                            background: Rectangle {
                                color: segment.selected ? AppTheme.primaryTint : "transparent"
                                border.color: AppTheme.divider
                            }
                            contentItem: Item {
                                Row {
                                    anchors.centerIn: parent
                                    spacing: 6

                                MdIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    glyph: segment.modelData.glyph
                                    size: 18
                                    iconColor: segment.selected ? AppTheme.primary : AppTheme.mutedText
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: segment.selected
                                    textFormat: Text.PlainText
                                    text: segment.modelData.label
                                    color: AppTheme.text
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 13
                                }
                                }
                            }
                        }
                    }
                }
                Text {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    visible: screen.state.groupLike
                    wrapMode: Text.Wrap
                    text: "Standard nutzt die Einstellung aus dem Menü. Eigene Gruppenstufe überschreibt diese."
                    color: AppTheme.mutedText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                }

                Caption {
                    objectName: "memberCount"
                    visible: screen.state.groupLike
                    text: screen.state.memberCountText
                }
                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    visible: screen.state.groupLike && screen.state.loading
                    running: visible
                }
                Repeater {
                    model: screen.state.groupLike ? screen.state.members : []
                    delegate: ItemDelegate {
                        id: memberRow

                        required property var modelData

                        objectName: "member_" + modelData.id
                        Layout.fillWidth: true
                        onClicked: screen.state.openMember(memberRow.modelData.id)

                        contentItem: RowLayout {
                            spacing: 12

                            Item {
                                Layout.preferredWidth: 44
                                Layout.preferredHeight: 44

                                ChatAvatar {
                                    avatarUrl: memberRow.modelData.avatarUrl
                                    name: memberRow.modelData.displayName
                                    chatType: "direct"
                                    radius: 22
                                }
                                Rectangle {
                                    x: 34
                                    y: 34
                                    width: 10
                                    height: 10
                                    radius: 5
                                    visible: memberRow.modelData.online
                                    color: AppTheme.success
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2

                                RowLayout {
                                    spacing: 6

                                    Text {
                                        objectName: "memberName"
                                        textFormat: Text.PlainText
                                        text: memberRow.modelData.name
                                        color: AppTheme.text
                                        font.family: AppTheme.fontFamily
                                        font.pixelSize: 15
                                    }
                                    RoleBadge {
                                        objectName: "roleBadge"
                                        visible: memberRow.modelData.roleBadge !== ""
                                        label: memberRow.modelData.roleBadge
                                        tint: memberRow.modelData.isOwner ? AppTheme.primary : AppTheme.amber
                                    }
                                }
                                Text {
                                    objectName: "memberPresence"
                                    Layout.fillWidth: true
                                    textFormat: Text.PlainText
                                    text: memberRow.modelData.presenceText
                                    color: AppTheme.mutedText
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 12
                                }
                                Text {
                                    Layout.fillWidth: true
                                    visible: text !== ""
                                    textFormat: Text.PlainText
                                    text: memberRow.modelData.travelLabel
                                    color: AppTheme.primary
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 12
                                }
                            }
                            ToolButton {
                                visible: memberRow.modelData.isMe
                                ToolTip.visible: hovered
                                ToolTip.text: "Mein Profil"
                                contentItem: MdIcon {
                                    glyph: AppIcons.settings
                                }
                                onClicked: screen.state.openSettings()
                            }
                        }
                    }
                }

                DirectPartnerView {
                    Layout.fillWidth: true
                    visible: !screen.state.groupLike && screen.partner.id !== undefined
                    state: screen.state
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    Layout.topMargin: 8
                    visible: screen.state.groupLike
                    color: AppTheme.divider
                }
                ItemDelegate {
                    objectName: "leaveRow"
                    Layout.fillWidth: true
                    visible: screen.state.groupLike
                    onClicked: screen.state.confirmLeave()

                    contentItem: RowLayout {
                        spacing: 12

                        MdIcon {
                            glyph: AppIcons.logout
                            iconColor: AppTheme.destructive
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2

                            Text {
                                text: "Gruppe verlassen"
                                color: AppTheme.destructive
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 15
                            }
                            Text {
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                text: screen.state.leaveSubtitle
                                color: AppTheme.mutedText
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 12
                            }
                        }
                    }
                }
            }
        }
    }

    BottomSheet {
        objectName: "memberSheet"
        wanted: screen.state.memberSheet !== null
        stops: [0.30, 0.45, 0.85]
        startStop: 0.45
        cornerRadius: 20
        onClosed: screen.state.closeMemberSheet()

        // A repeater of one, not a Loader: this Qt's Loader cannot make components bound to this file.
        Repeater {
            model: screen.state.memberSheet ? [screen.state.memberSheet] : []
            delegate: MemberSheet {
                required property MemberSheetState modelData

                width: parent.width
                state: modelData
            }
        }
    }
}
