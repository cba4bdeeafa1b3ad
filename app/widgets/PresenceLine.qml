import QtQuick
import QtQuick.Layouts
import Lumtra

// A green or grey dot with "Online" or "Offline".
RowLayout {
    id: line

    required property bool online

    spacing: 6

    Rectangle {
        Layout.preferredWidth: 8
        Layout.preferredHeight: 8
        radius: 4
        color: line.online ? AppTheme.success : AppTheme.mutedText
    }
    Text {
        textFormat: Text.PlainText
        text: line.online ? "Online" : "Offline"
        color: AppTheme.mutedText
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
    }
}
