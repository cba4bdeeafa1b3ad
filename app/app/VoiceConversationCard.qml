import QtQuick
import QtQuick.Layouts
import Lumtra

// A chat's running call: its title, the first participants' names, the count and a join action
// (absent: "inaktiv", and taps do nothing).
Item {
    id: card

    // {chatId, title, participantCount, subtitle, joinable}
    required property var call
    property bool compact: false

    signal joinRequested(string chatId)

    implicitHeight: box.implicitHeight + (compact ? 20 : 24)

    Rectangle {
        id: box

        x: 12
        y: card.compact ? 10 : 12
        width: card.width - 24
        implicitHeight: row.implicitHeight + 24
        radius: 12
        color: AppTheme.surface
        border.color: AppTheme.divider

        RowLayout {
            id: row

            anchors.fill: parent
            anchors.margins: 12
            spacing: 12

            Rectangle {
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                radius: 18
                color: AppTheme.primaryTint

                MdIcon {
                    anchors.centerIn: parent
                    glyph: AppIcons.equalizer
                    iconColor: AppTheme.primary
                    size: 20
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Text {
                    objectName: "cardTitle"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: card.call.title ?? ""
                    elide: Text.ElideRight
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    font.bold: true
                }
                Text {
                    objectName: "cardNames"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: card.call.subtitle ?? ""
                    elide: Text.ElideRight
                    color: AppTheme.mutedText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                }
            }
            ColumnLayout {
                spacing: 2

                Text {
                    objectName: "cardCount"
                    Layout.alignment: Qt.AlignRight
                    textFormat: Text.PlainText
                    text: card.call.participantCount ?? 0
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    font.bold: true
                }
                Text {
                    objectName: "cardJoin"
                    Layout.alignment: Qt.AlignRight
                    textFormat: Text.PlainText
                    text: card.call.joinable === true ? "beitreten" : "inaktiv"
                    color: AppTheme.primary
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 11
                }
            }
        }

        MouseArea {
            anchors.fill: parent
            enabled: card.call.joinable === true
            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: card.joinRequested(card.call.chatId)
        }
    }
}
