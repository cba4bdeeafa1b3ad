pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumtra

// The groups, events and friends two members share: each section with its count once the data
// are there, a thin loading bar while they load, or its empty text.
ColumnLayout {
    id: sections

    required property bool loading
    required property bool loaded
    required property var groups
    required property var events
    required property var friends

    signal groupTapped(string chatId)
    signal eventTapped(string chatId)
    signal friendTapped(string userId)

    spacing: 0

    component SectionTitle: Text {
        required property string title
        required property int count

        Layout.fillWidth: true
        Layout.topMargin: 12
        Layout.leftMargin: 16
        textFormat: Text.PlainText
        text: sections.loaded ? title + " (" + count + ")" : title
        color: AppTheme.mutedText
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
        font.bold: true
    }

    component EmptyHint: Text {
        textFormat: Text.PlainText
        Layout.leftMargin: 16
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        color: AppTheme.mutedText
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
    }

    component LoadingRow: ProgressBar {
        Layout.fillWidth: true
        Layout.margins: 16
        visible: sections.loading
        indeterminate: true
    }

    component ChatRow: ItemDelegate {
        id: chatRow

        required property var modelData
        required property string chatType

        Layout.fillWidth: true
        contentItem: RowLayout {
            spacing: 12

            ChatAvatar {
                avatarUrl: chatRow.modelData.avatarUrl
                name: chatRow.modelData.name
                chatType: chatRow.chatType
                radius: 20
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: chatRow.modelData.name
                elide: Text.ElideRight
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
            }
            MdIcon {
                glyph: AppIcons.chevronRight
                size: 20
            }
        }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        Layout.topMargin: 8
        color: AppTheme.divider
    }

    Divider {}
    SectionTitle {
        title: "GEMEINSAME GRUPPEN"
        count: sections.groups.length
    }
    LoadingRow {}
    Repeater {
        model: sections.groups
        delegate: ChatRow {
            chatType: "group"
            onClicked: sections.groupTapped(modelData.id)
        }
    }
    EmptyHint {
        visible: !sections.loading && sections.groups.length === 0
        text: "Keine gemeinsamen Gruppen"
    }

    Divider {}
    SectionTitle {
        title: "GEMEINSAME VERANSTALTUNGEN"
        count: sections.events.length
    }
    LoadingRow {}
    Repeater {
        model: sections.events
        delegate: ChatRow {
            chatType: "event"
            onClicked: sections.eventTapped(modelData.id)
        }
    }
    EmptyHint {
        visible: !sections.loading && sections.events.length === 0
        text: "Keine gemeinsamen Veranstaltungen"
    }

    Divider {}
    SectionTitle {
        title: "GEMEINSAME FREUNDE"
        count: sections.friends.length
    }
    LoadingRow {}
    ListView {
        Layout.fillWidth: true
        Layout.preferredHeight: 96
        visible: sections.friends.length > 0
        orientation: ListView.Horizontal
        spacing: 8
        leftMargin: 16
        model: sections.friends
        delegate: Item {
            id: friendItem

            required property var modelData

            width: 60
            height: 96

            Column {
                spacing: 4
                width: parent.width

                ChatAvatar {
                    anchors.horizontalCenter: parent.horizontalCenter
                    avatarUrl: friendItem.modelData.avatarUrl
                    name: friendItem.modelData.name
                    chatType: "direct"
                    radius: 24
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: friendItem.modelData.name
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: AppTheme.secondaryText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 11
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: sections.friendTapped(friendItem.modelData.id)
            }
        }
    }
    EmptyHint {
        visible: !sections.loading && sections.friends.length === 0
        text: "Keine gemeinsamen Freunde"
    }
}
