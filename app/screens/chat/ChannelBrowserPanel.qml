pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumtra

// The public channels as a tree: the search field and chips float over the path and the rows.
Item {
    id: panel

    required property ChannelBrowserPanelState state

    objectName: "ChannelBrowserPanel"

    LoadingView {
        anchors.fill: parent
        visible: panel.state.loading
    }

    ListView {
        id: rows

        objectName: "channelRows"
        anchors.fill: parent
        visible: !panel.state.loading
        topMargin: floating.height + pathRow.height
        clip: true
        boundsBehavior: Flickable.DragAndOvershootBounds
        model: panel.state.channels

        // The path scrolls with the rows, just above them. (A bound file's list header cannot be
        // created on Qt 6.4.)
        Flickable {
            id: pathRow

            parent: rows.contentItem
            y: rows.originY - pathRow.height
            width: rows.width
            height: panel.state.pathNames.length > 0 ? 40 : 0
            visible: height > 0
            contentWidth: path.implicitWidth + 16
            flickableDirection: Flickable.HorizontalFlick
            clip: true

            Row {
                id: path

                x: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                Repeater {
                    model: panel.state.pathNames

                    delegate: FilterChip {
                        required property string modelData
                        required property int index

                        objectName: "pathChip"
                        label: modelData
                        selected: false
                        onTapped: panel.state.goToPathEntry(index)
                    }
                }
            }
        }

        delegate: ItemDelegate {
            id: row

            required property string channelId
            required property string name
            required property var avatarUrl
            required property string subtitle
            required property bool joined
            required property bool busy

            objectName: "channelRow"
            width: rows.width
            height: 68
            padding: 12
            // The state enters only channels with sub-channels and leaves only joined ones.
            onClicked: panel.state.enter(row.channelId)
            onPressAndHold: panel.state.confirmLeave(row.channelId)

            contentItem: RowLayout {
                spacing: 12

                ChatAvatar {
                    avatarUrl: row.avatarUrl
                    name: row.name
                    chatType: "group"
                    radius: 22
                }

                Column {
                    Layout.fillWidth: true

                    Label {
                        objectName: "channelName"
                        width: parent.width
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        text: row.name
                        font.weight: Font.DemiBold
                        color: AppTheme.text
                    }

                    Label {
                        objectName: "channelSubtitle"
                        width: parent.width
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        textFormat: Text.PlainText
                        text: row.subtitle
                        color: AppTheme.mutedText
                    }
                }

                Item {
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40

                    BusyIndicator {
                        objectName: "channelBusy"
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        visible: row.busy
                        running: visible
                        Material.accent: AppTheme.primary
                    }

                    ToolButton {
                        objectName: row.joined ? "openChannel" : "joinChannel"
                        anchors.fill: parent
                        visible: !row.busy
                        ToolTip.visible: hovered
                        ToolTip.text: row.joined ? "Betreten" : "Beitreten"
                        onClicked: row.joined ? panel.state.open(row.channelId) : panel.state.join(row.channelId)
                        // The glyph as an icon: an id here would undo the delegate's deferred contentItem.
                        contentItem: MdIcon {
                            glyph: row.joined ? AppIcons.message : AppIcons.accountPlus
                            iconColor: AppTheme.primary
                            size: 22
                        }
                    }
                }
            }
        }

    }

    Label {
        objectName: "noChannels"
        anchors.fill: parent
        anchors.topMargin: rows.topMargin
        visible: !panel.state.loading && rows.count === 0
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: "Keine Kanäle gefunden"
        color: AppTheme.mutedText
    }

    Column {
        id: floating

        width: parent.width
        padding: 8
        spacing: 8

        SearchField {
            id: searchField

            objectName: "channelSearchField"
            width: parent.width - 16
            placeholder: "Kanäle suchen…"
            onEdited: text => panel.state.query = text

            ToolButton {
                id: clearChannelSearch

                objectName: "clearChannelSearch"
                visible: panel.state.query !== ""
                text: AppIcons.close
                font.family: AppIcons.family
                font.pixelSize: 22
                onClicked: {
                    searchField.clear();
                    panel.state.query = "";
                }
                contentItem: PlainButtonLabel {
                    control: clearChannelSearch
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
                    objectName: "chipBack"
                    visible: panel.state.pathNames.length > 0
                    label: "Zurück"
                    glyph: AppIcons.arrowLeft
                    selected: true
                    onTapped: panel.state.goBack()
                }

                FilterChip {
                    objectName: "chipAll"
                    label: "Alle"
                    selected: panel.state.showAll
                    onTapped: panel.state.selectAll()
                }

                FilterChip {
                    objectName: "chipJoined"
                    label: "Beigetreten"
                    selected: panel.state.joinedOnly
                    onTapped: panel.state.joinedOnly = !panel.state.joinedOnly
                }

                FilterChip {
                    objectName: "chipDiscover"
                    label: "Entdecken"
                    selected: panel.state.discoverOnly
                    onTapped: panel.state.discoverOnly = !panel.state.discoverOnly
                }
            }
        }
    }
}
