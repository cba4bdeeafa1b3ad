pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumtra

// "Pennplatz & Saufcouch" in the participants box: the host already found, or the locals with
// free places and the request buttons.
ColumnLayout {
    id: section

    required property EventTravelLinesState lines
    required property bool busy

    visible: section.lines.showSleepSection
    spacing: 8

    component RequestButton: Button {
        id: button

        property string glyph

        enabled: !section.busy
        contentItem: RowLayout {
            spacing: 6

            MdIcon {
                glyph: button.glyph
                size: 16
                iconColor: button.enabled ? AppTheme.text : AppTheme.mutedText
            }
            Text {
                text: button.text
                color: button.enabled ? AppTheme.text : AppTheme.mutedText
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: AppTheme.divider
    }

    Text {
        text: "Pennplatz & Saufcouch"
        color: AppTheme.text
        font.family: AppTheme.fontFamily
        font.pixelSize: 15
        font.bold: true
    }

    Rectangle {
        objectName: "hostNote"
        Layout.fillWidth: true
        visible: section.lines.hostNote !== ""
        implicitHeight: note.implicitHeight + 20
        radius: 8
        color: AppTheme.chipBackground

        Text {
            id: note

            x: 10
            y: 10
            width: parent.width - 20
            text: section.lines.hostNote
            wrapMode: Text.Wrap
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
        }
    }

    Text {
        objectName: "noHosts"
        visible: section.lines.showNoHosts
        text: "Aktuell keine passenden Angebote verfügbar."
        color: AppTheme.mutedText
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
    }

    Repeater {
        model: section.lines.hosts
        delegate: Rectangle {
            id: card

            required property var modelData
            required property int index

            Layout.fillWidth: true
            implicitHeight: cardColumn.implicitHeight + 20
            radius: 8
            color: AppTheme.chipBackground

            ColumnLayout {
                id: cardColumn

                x: 10
                y: 10
                width: parent.width - 20
                spacing: 4

                Text {
                    text: card.modelData.name
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    font.bold: true
                }
                Text {
                    text: card.modelData.freeText
                    color: AppTheme.mutedText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                }
                RowLayout {
                    spacing: 8

                    RequestButton {
                        objectName: "requestSleep"
                        visible: card.modelData.sleepButton
                        glyph: AppIcons.hotel
                        text: "Pennplatz anfragen"
                        onClicked: section.lines.requestHostFromSection(card.index, "sleep")
                    }
                    RequestButton {
                        objectName: "requestCouch"
                        visible: card.modelData.couchButton
                        glyph: AppIcons.seat
                        text: "Saufcouch anfragen"
                        onClicked: section.lines.requestHostFromSection(card.index, "couch")
                    }
                }
            }
        }
    }
}
