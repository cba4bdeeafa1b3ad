import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumtra

// The band tile of the events list: picture, name, genres and event count in one row. The whole
// card takes the tap.
Rectangle {
    id: card

    // A Band record.
    required property var band

    readonly property int pictureSize: 56
    readonly property int pictureRadius: 8

    signal tap

    implicitWidth: 320
    implicitHeight: content.implicitHeight + 2 * content.anchors.margins
    color: AppTheme.cardColor
    border.color: AppTheme.cardBorder
    border.width: AppTheme.cardBorderWidth
    radius: AppTheme.cardRadius

    RowLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 10
        spacing: 12

        Item {
            Layout.preferredWidth: card.pictureSize
            Layout.preferredHeight: card.pictureSize

            // Stands in without a picture, while it loads and when it fails.
            Rectangle {
                objectName: "bandPlaceholder"
                anchors.fill: parent
                radius: card.pictureRadius
                color: AppTheme.field
                visible: picture.status !== Image.Ready

                MdIcon {
                    anchors.centerIn: parent
                    glyph: AppIcons.musicNote
                    iconColor: AppTheme.primary
                    size: 28
                }
            }

            Image {
                id: picture

                objectName: "bandPicture"
                anchors.fill: parent
                source: card.band.imageAddress
                sourceSize.width: 2 * card.pictureSize
                sourceSize.height: 2 * card.pictureSize
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                visible: status === Image.Ready
            }

            // Rounds the picture: a ring in the card's colour covers its square corners.
            Rectangle {
                anchors.fill: parent
                anchors.margins: -card.pictureRadius
                radius: 2 * card.pictureRadius
                color: "transparent"
                border.color: card.color
                border.width: card.pictureRadius
                visible: picture.visible
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                objectName: "bandName"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: card.band.name
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                font.bold: true
            }

            Label {
                objectName: "bandGenres"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: BandCardText.genreLine(card.band)
                visible: text !== ""
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppTheme.mutedText
                font: AppTheme.bodyMedium
            }

            RowLayout {
                objectName: "bandEvents"
                spacing: 4
                visible: eventLine.text !== ""

                MdIcon {
                    glyph: AppIcons.calendar
                    iconColor: AppTheme.mutedText
                    size: 14
                }

                Label {
                    id: eventLine

                    textFormat: Text.PlainText
                    text: BandCardText.eventLine(card.band)
                    color: AppTheme.mutedText
                    font: AppTheme.bodySmall
                }
            }
        }

        MdIcon {
            glyph: AppIcons.chevronRight
            iconColor: AppTheme.mutedText
        }
    }

    TapHandler {
        onTapped: card.tap()
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
