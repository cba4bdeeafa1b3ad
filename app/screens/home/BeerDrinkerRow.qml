import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumtra

// One active drinker: the ring of the check-in, the name over the drink and venue, and the
// distance at the right end. The whole tile takes the tap.
Rectangle {
    id: tile

    // A drinker tile row of the home feed.
    required property var row

    signal tap

    objectName: "beerDrinkerRow"
    color: AppTheme.homeTileFill
    radius: 12
    border.color: AppTheme.divider

    RowLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

        DrinkRing {
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            fill: tile.row.fill
            ringColor: tile.row.color
            emoji: tile.row.emoji
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                Layout.fillWidth: true
                visible: tile.row.name !== ""
                textFormat: Text.PlainText
                text: tile.row.name
                color: AppTheme.homeText
                font.bold: true
                elide: Text.ElideRight
            }

            Label {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: tile.row.line
                color: AppTheme.mutedText
                font: AppTheme.bodySmall
                elide: Text.ElideRight
            }
        }

        Label {
            visible: tile.row.distance !== ""
            textFormat: Text.PlainText
            text: tile.row.distance
            color: AppTheme.mutedText
            font: AppTheme.bodySmall
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.tap()
    }
}
