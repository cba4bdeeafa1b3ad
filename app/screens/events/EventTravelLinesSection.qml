pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumtra

// "ZUSAGEN & ANREISE": one dense row per travel line (overlapping avatars, title, how they
// travel); a tap opens the line's actions in a sheet.
ColumnLayout {
    id: section

    required property EventTravelLinesState lines

    visible: section.lines.lines.length > 0
    spacing: 0

    Text {
        Layout.topMargin: 24
        Layout.bottomMargin: 10
        text: "ZUSAGEN & ANREISE"
        color: AppTheme.primary
        font.family: AppTheme.fontFamily
        font.pixelSize: 11
        font.weight: Font.ExtraBold
        font.letterSpacing: 1.5
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: rows.implicitHeight
        radius: 12
        color: AppTheme.cardColor
        border.width: 1
        border.color: AppTheme.divider

        ColumnLayout {
            id: rows

            width: parent.width
            spacing: 0

            Repeater {
                model: section.lines.lines
                delegate: ItemDelegate {
                    id: row

                    required property var modelData
                    required property int index

                    objectName: "travelLine" + row.index
                    Layout.fillWidth: true
                    topPadding: 6
                    bottomPadding: 6
                    onClicked: section.lines.tapLine(row.index)

                    contentItem: RowLayout {
                        spacing: 12

                        // Each avatar 16 px right of the one before, drawn over it.
                        Item {
                            Layout.preferredWidth: 26 + 16 * (row.modelData.avatars.length - 1)
                            Layout.preferredHeight: 28

                            Repeater {
                                model: row.modelData.avatars
                                delegate: ChatAvatar {
                                    required property var modelData
                                    required property int index

                                    x: 16 * index
                                    y: 2
                                    z: index
                                    radius: 12
                                    avatarUrl: modelData.url
                                    name: modelData.name
                                    chatType: "direct"
                                }
                            }
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2

                            Text {
                                objectName: "travelLineTitle"
                                Layout.fillWidth: true
                                text: row.modelData.title
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: AppTheme.text
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 14
                            }
                            Text {
                                objectName: "travelLineSubtitle"
                                Layout.fillWidth: true
                                text: row.modelData.subtitle
                                wrapMode: Text.Wrap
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
        objectName: "rideActionSheet"
        wanted: section.lines.sheetRows.length > 0
        sheetColor: AppTheme.pageBackground
        onClosed: section.lines.closeSheet()

        Repeater {
            model: section.lines.sheetRows
            delegate: ItemDelegate {
                id: action

                required property var modelData
                required property int index

                objectName: "rideAction" + action.index
                width: parent ? parent.width : 0
                onClicked: section.lines.chooseSheetRow(action.index)

                contentItem: RowLayout {
                    spacing: 16

                    MdIcon {
                        glyph: action.modelData.icon === "remove" ? AppIcons.accountMinus : action.modelData.icon === "bed" ? AppIcons.hotel : AppIcons.car
                        iconColor: action.modelData.icon === "remove" ? AppTheme.primary : AppTheme.text
                    }
                    Text {
                        Layout.fillWidth: true
                        text: action.modelData.label
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                    }
                }
            }
        }
    }
}
