pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumtra

// The member's own page: avatar, name, notifications, sounds, default station, switches,
// sign-out, account deletion and, for administrators, their pages.
Rectangle {
    id: screen

    required property ProfileSettingsScreenState state

    objectName: "ProfileSettingsScreen"
    color: AppTheme.pageBackground

    component SectionTitle: Label {
        textFormat: Text.PlainText
        topPadding: 20
        bottomPadding: 6
        leftPadding: 16
        font.pixelSize: 12
        font.bold: true
        font.capitalization: Font.AllUppercase
        color: AppTheme.mutedText
    }

    component SettingsTile: ItemDelegate {
        id: tile

        property string glyph
        property string subtitle
        property color tint: AppTheme.text
        property bool chevron: false
        property bool selected: false

        width: parent ? parent.width : 0
        leftPadding: 16
        rightPadding: 16
        contentItem: Row {
            spacing: 16

            MdIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: tile.glyph
                iconColor: tile.selected ? AppTheme.primary : tile.tint
            }

            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: tile.availableWidth - 80

                Label {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: tile.text
                    elide: Text.ElideRight
                    color: tile.selected ? AppTheme.primary : tile.tint
                    font: AppTheme.bodyLarge
                }
                Label {
                    width: parent.width
                    visible: text !== ""
                    textFormat: Text.PlainText
                    text: tile.subtitle
                    wrapMode: Text.Wrap
                    color: AppTheme.secondaryText
                    font: AppTheme.bodySmall
                }
            }

            MdIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: tile.chevron || tile.selected
                glyph: tile.selected ? AppIcons.check : AppIcons.chevronRight
                iconColor: tile.selected ? AppTheme.primary : AppTheme.mutedText
            }
        }
    }

    component SettingsSwitch: SwitchDelegate {
        id: toggle

        property string glyph
        property string subtitle

        width: parent ? parent.width : 0
        leftPadding: 16
        contentItem: Row {
            spacing: 16
            rightPadding: toggle.indicator.width + 8

            MdIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: toggle.glyph
            }

            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: toggle.availableWidth - toggle.indicator.width - 56

                Label {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: toggle.text
                    color: AppTheme.text
                    font: AppTheme.bodyLarge
                }
                Label {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: toggle.subtitle
                    wrapMode: Text.Wrap
                    color: AppTheme.secondaryText
                    font: AppTheme.bodySmall
                }
            }
        }
    }

    BusyIndicator {
        objectName: "settingsSpinner"
        anchors.centerIn: parent
        visible: screen.state.loading
        running: visible
        Material.accent: AppTheme.primary
    }

    Flickable {
        id: flick

        objectName: "settingsList"
        anchors.fill: parent
        anchors.topMargin: header.height
        visible: !screen.state.loading
        contentHeight: list.height + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: list

            width: Math.min(720, flick.width)
            anchors.horizontalCenter: parent.horizontalCenter

            Item {
                width: parent.width
                height: 136

                ChatAvatar {
                    id: avatar

                    objectName: "settingsAvatar"
                    anchors.centerIn: parent
                    avatarUrl: screen.state.avatarUrl
                    name: screen.state.displayName
                    chatType: "direct"
                    radius: 52
                    showRing: true

                    Rectangle {
                        x: parent.width - width
                        y: parent.height - height
                        width: 30
                        height: 30
                        radius: 15
                        color: AppTheme.primary

                        MdIcon {
                            anchors.centerIn: parent
                            glyph: AppIcons.camera
                            iconColor: AppTheme.onPrimary
                            size: 16
                        }
                    }

                    TapHandler {
                        onTapped: screen.state.openAvatarPreview()
                    }
                }
            }

            Item {
                width: parent.width
                height: 56

                AbstractButton {
                    objectName: "nameDisplay"
                    anchors.centerIn: parent
                    visible: !screen.state.editingName
                    onClicked: screen.state.startEditingName()
                    contentItem: Row {
                        spacing: 8

                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            textFormat: Text.PlainText
                            text: screen.state.displayName !== "" ? screen.state.displayName : "Name festlegen"
                            color: screen.state.displayName !== "" ? AppTheme.text : AppTheme.mutedText
                            font: AppTheme.titleLarge
                        }
                        MdIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: AppIcons.pencil
                            size: 18
                        }
                    }
                }

                Row {
                    anchors.centerIn: parent
                    visible: screen.state.editingName
                    spacing: 4

                    TextField {
                        id: nameField

                        objectName: "nameField"
                        width: Math.min(320, list.width - 120)
                        placeholderText: "Dein Name"
                        text: screen.state.nameInput
                        onTextEdited: screen.state.nameInput = text
                        onAccepted: screen.state.saveName()
                        onVisibleChanged: {
                            if (visible)
                                forceActiveFocus();
                        }
                    }
                    RoundButton {
                        objectName: "nameSaveButton"
                        flat: true
                        enabled: !screen.state.busy
                        onClicked: screen.state.saveName()
                        contentItem: MdIcon {
                            glyph: AppIcons.check
                            iconColor: AppTheme.success
                        }
                    }
                    RoundButton {
                        objectName: "nameCancelButton"
                        flat: true
                        onClicked: screen.state.cancelEditingName()
                        contentItem: MdIcon {
                            glyph: AppIcons.close
                        }
                    }
                }
            }

            SectionTitle {
                text: "Benachrichtigungen"
            }

            Repeater {
                objectName: "notifRows"
                model: ["Direktchats", "Gruppenchats", "Regionale Gruppen", "Global-Gruppe", "Bier: von Freunden",
                    "Bier: von Gruppen", "Bier: von allen anderen"]
                delegate: Item {
                    id: notifRow

                    required property string modelData
                    required property int index

                    width: list.width
                    height: 48

                    Label {
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: notifRow.modelData
                        color: AppTheme.text
                        font: AppTheme.bodyLarge
                    }

                    Row {
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter

                        Repeater {
                            model: [{ label: "Laut", glyph: AppIcons.volumeHigh },
                                { label: "Still", glyph: AppIcons.volumeOff },
                                { label: "Aus", glyph: AppIcons.bellOff }]
                            delegate: Button {
                                id: segment

                                required property var modelData
                                required property int index
                                readonly property bool chosen: screen.state.notifLevels[notifRow.index] === index

                                objectName: "notif" + notifRow.index + "_" + index
                                checkable: true
                                checked: chosen
                                highlighted: chosen
                                flat: !chosen
                                text: modelData.label
                                font: AppTheme.bodySmall
                                Material.foreground: chosen ? AppTheme.onPrimary : AppTheme.secondaryText
                                leftPadding: 30
                                onClicked: screen.state.setNotifLevel(notifRow.index, index)

                                MdIcon {
                                    x: 10
                                    anchors.verticalCenter: parent.verticalCenter
                                    glyph: segment.modelData.glyph
                                    size: 16
                                    iconColor: segment.chosen ? AppTheme.onPrimary : AppTheme.mutedText
                                }
                                contentItem: PlainButtonLabel {
                                    control: segment
                                }
                            }
                        }
                    }
                }
            }

            SettingsSwitch {
                objectName: "keystrokeSwitch"
                text: "Tastentöne im Chat"
                subtitle: "Tipp- und Wischgeräusche beim Schreiben"
                glyph: AppIcons.keyboard
                checked: screen.state.keystrokeSounds
                onToggled: screen.state.setKeystrokeSounds(checked)
            }

            SettingsTile {
                objectName: "streamerSubscriptionsTile"
                text: "DJ-Abos verwalten"
                subtitle: "Wähle, von welchen Moderatoren du benachrichtigt wirst"
                glyph: AppIcons.microphone
                chevron: true
                onClicked: screen.state.openStreamerSubscriptions()
            }

            SectionTitle {
                text: "Standard-Radio"
            }

            Repeater {
                model: screen.state.stations
                delegate: SettingsTile {
                    required property var modelData
                    required property int index

                    objectName: "stationTile" + index
                    text: modelData.name
                    subtitle: modelData.tagline
                    glyph: AppIcons.radio
                    selected: screen.state.defaultStation === index
                    onClicked: screen.state.selectDefaultStation(index)
                }
            }

            SectionTitle {
                text: "Events"
            }

            SettingsSwitch {
                objectName: "pastEventsSwitch"
                text: "Vergangene Events anzeigen"
                subtitle: "Events aus der Vergangenheit in der Eventliste einblenden"
                glyph: AppIcons.history
                checked: screen.state.showPastEvents
                onToggled: screen.state.setShowPastEvents(checked)
            }

            SectionTitle {
                text: "Karte"
            }

            SettingsSwitch {
                objectName: "inactiveLocationsSwitch"
                text: "Inaktive Locations laden"
                subtitle: "Standard: aus. Inaktive Locations bleiben ausgeblendet."
                glyph: AppIcons.map
                checked: screen.state.showInactiveLocations
                onToggled: screen.state.setShowInactiveLocations(checked)
            }

            SectionTitle {
                text: "Updates"
            }

            SettingsSwitch {
                objectName: "debugChannelSwitch"
                text: "Debug Channel"
                subtitle: screen.state.debugChannelSubtitle
                glyph: AppIcons.codeTags
                checked: screen.state.debugChannel
                onToggled: screen.state.setDebugChannel(checked)
            }

            SettingsTile {
                objectName: "signOutTile"
                text: "Abmelden"
                subtitle: "Von diesem Gerät ausloggen"
                glyph: AppIcons.logout
                onClicked: screen.state.signOut()
            }

            SectionTitle {
                text: "Datenschutz"
            }

            SettingsTile {
                objectName: "deleteAccountTile"
                text: "Account löschen"
                subtitle: "Alle Daten unwiderruflich entfernen (DSGVO)"
                glyph: AppIcons.deleteIcon
                tint: AppTheme.error
                onClicked: screen.state.deleteAccount()
            }

            SectionTitle {
                visible: screen.state.isAdmin
                text: "Server-Admin"
            }

            SettingsTile {
                objectName: "adminStreamersTile"
                visible: screen.state.isAdmin
                text: "Streamer verwalten"
                subtitle: "User-Accounts mit Moderatoren verknüpfen"
                glyph: AppIcons.server
                chevron: true
                onClicked: screen.state.openAdminStreamers()
            }

            SettingsTile {
                objectName: "adminWebhooksTile"
                visible: screen.state.isAdmin
                text: "Wunschbox-Discord URLs"
                subtitle: "Webhook pro Radiosender setzen"
                glyph: AppIcons.link
                chevron: true
                onClicked: screen.state.openAdminRadioWebhooks()
            }

            Label {
                objectName: "versionLine"
                width: parent.width
                topPadding: 24
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: screen.state.versionLine
                color: AppTheme.mutedText
                font: AppTheme.bodySmall
            }
        }
    }

    ChatTopHeader {
        id: header

        anchors.left: parent.left
        anchors.right: parent.right
        showBack: true
        title: "PROFIL & EINSTELLUNGEN"
        avatarUrl: screen.state.avatarUrl
        chatType: "direct"
        showRadio: true
        onBack: screen.state.back()
    }

    BottomSheet {
        objectName: "avatarSheet"
        wanted: screen.state.avatarSheetOpen
        onClosed: screen.state.closeAvatarPreview()

        Column {
            width: parent ? parent.width : 0
            topPadding: 8
            bottomPadding: 24
            spacing: 16

            ChatAvatar {
                anchors.horizontalCenter: parent.horizontalCenter
                avatarUrl: screen.state.avatarUrl
                name: screen.state.displayName
                chatType: "direct"
                radius: 72
                showRing: true
            }

            Button {
                objectName: "avatarEditButton"
                anchors.horizontalCenter: parent.horizontalCenter
                highlighted: true
                text: "Bearbeiten"
                onClicked: screen.state.pickAvatar()
            }
        }
    }
}
