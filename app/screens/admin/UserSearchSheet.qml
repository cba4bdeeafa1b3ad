pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumtra

// The sheet in which an administrator finds the member to link a streamer to.
BottomSheet {
    id: sheet

    required property UserSearchSheetState state

    objectName: "UserSearchSheet"
    wanted: true
    sheetColor: AppTheme.surface
    onOpened: queryField.forceActiveFocus()
    onClosed: sheet.state.close()
    // Results change the content's height: the sheet grows and shrinks with it.
    onFitStopChanged: if (sheet.opened && !sheet.dragging)
        sheet.extent = sheet.fitStop

    ColumnLayout {
        x: 16
        width: parent.width - 32
        spacing: 12

        Text {
            text: "User suchen"
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 18
            font.bold: true
        }

        TextField {
            id: queryField

            objectName: "queryField"
            Layout.fillWidth: true
            leftPadding: 44
            placeholderText: "Name eingeben…"
            font.family: AppTheme.fontFamily
            text: sheet.state.query
            onTextEdited: sheet.state.query = text

            MdIcon {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                glyph: AppIcons.magnify
                size: 20
            }
        }

        BusyIndicator {
            objectName: "searchSpinner"
            Layout.alignment: Qt.AlignHCenter
            visible: sheet.state.searching
            running: visible
            Material.accent: AppTheme.primary
        }

        ListView {
            id: results

            objectName: "searchResults"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(results.contentHeight, 300)
            visible: !sheet.state.searching
            clip: true
            model: sheet.state.results
            delegate: ItemDelegate {
                id: row

                required property int index
                required property string displayName
                required property string avatarUrl

                width: ListView.view.width
                contentItem: RowLayout {
                    spacing: 12

                    ChatAvatar {
                        avatarUrl: row.avatarUrl
                        name: row.displayName
                        chatType: "direct"
                        radius: 20
                    }

                    Text {
                        Layout.fillWidth: true
                        text: row.displayName
                        elide: Text.ElideRight
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                    }
                }
                onClicked: {
                    sheet.state.choose(row.index);
                    sheet.close();
                }
            }
        }

        Item {
            Layout.preferredHeight: 8
        }
    }
}
