pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumtra

// The sheet in which the user names a new group and picks its members. Shown while `state` is
// set; `dismissed` tells the chat list that the user closed it.
BottomSheet {
    id: sheet

    required property NewGroupSheetState state

    signal dismissed

    objectName: "NewGroupSheet"
    wanted: sheet.state !== null
    stops: [0.85, 1]
    startStop: 0.85
    // A new sheet starts with empty fields.
    onStateChanged: {
        nameField.clear();
        memberField.clear();
    }
    onClosed: {
        if (sheet.state !== null)
            sheet.dismissed();
    }

    Column {
        width: parent ? parent.width : 0
        padding: 16
        spacing: 12
        visible: sheet.state !== null

        Label {
            objectName: "groupSheetHeading"
            text: "GRUPPE ERSTELLEN"
            font: AppTheme.titleMedium
            color: AppTheme.text
        }

        TextField {
            id: nameField

            objectName: "groupName"
            width: parent.width - 32
            placeholderText: "Gruppenname"
            // Set here: inside a popup the style's theme does not reach the field.
            color: AppTheme.text
            placeholderTextColor: AppTheme.hintText
            onTextEdited: sheet.state.name = text
        }

        SearchField {
            id: memberField

            objectName: "memberSearch"
            width: parent.width - 32
            placeholder: "Mitglieder suchen…"
            onEdited: text => sheet.state.setSearchText(text)

            BusyIndicator {
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                visible: sheet.state !== null && sheet.state.searching
                running: visible
                Material.accent: AppTheme.primary
            }
        }

        Flow {
            width: parent.width - 32
            spacing: 6
            visible: sheet.state !== null && sheet.state.pickedCount > 0

            Repeater {
                model: sheet.state !== null ? sheet.state.picked : null

                delegate: Rectangle {
                    id: pickedChip

                    required property string userId
                    required property string displayName

                    objectName: "pickedChip"
                    width: pickedRow.implicitWidth + 16
                    height: 28
                    radius: 14
                    color: AppTheme.field

                    Row {
                        id: pickedRow

                        anchors.centerIn: parent
                        spacing: 4

                        Label {
                            objectName: "pickedName"
                            anchors.verticalCenter: parent.verticalCenter
                            textFormat: Text.PlainText
                            text: pickedChip.displayName
                            font.pixelSize: 12
                            color: AppTheme.text
                        }

                        MdIcon {
                            objectName: "unpick"
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: AppIcons.close
                            size: 14

                            TapHandler {
                                onTapped: sheet.state.unpick(pickedChip.userId)
                            }
                        }
                    }
                }
            }
        }

        Repeater {
            model: sheet.state !== null ? sheet.state.results : null

            delegate: ItemDelegate {
                id: result

                required property string userId
                required property string displayName
                required property string initial
                required property bool picked

                objectName: "memberResult"
                width: sheet.width - 32
                height: 56
                onClicked: sheet.state.toggle(result.userId)

                contentItem: RowLayout {
                    spacing: 12

                    Rectangle {
                        Layout.preferredWidth: 36
                        Layout.preferredHeight: 36
                        radius: 18
                        color: AppTheme.chipBackground

                        Label {
                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: result.initial
                            color: AppTheme.text
                        }
                    }

                    Label {
                        objectName: "memberName"
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        text: result.displayName
                        color: AppTheme.text
                    }

                    MdIcon {
                        objectName: result.picked ? "pickedMark" : "unpickedMark"
                        glyph: result.picked ? AppIcons.checkCircle : AppIcons.circleOutline
                        iconColor: result.picked ? AppTheme.primary : AppTheme.mutedText
                    }
                }
            }
        }

        Button {
            id: createGroup

            objectName: "createGroup"
            width: parent.width - 32
            visible: sheet.state !== null && sheet.state.pickedCount > 0
            text: sheet.state !== null ? sheet.state.createLabel : ""
            highlighted: true
            Material.accent: AppTheme.primary
            onClicked: sheet.state.create()
            contentItem: PlainButtonLabel {
                control: createGroup
            }
        }
    }
}
