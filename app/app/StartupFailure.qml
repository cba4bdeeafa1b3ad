import QtQuick
import Lumtra

// What the window shows when the start failed.
Rectangle {
    id: failure

    required property string message

    color: AppTheme.background

    Text {
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: failure.message
        color: AppTheme.text
        font: AppTheme.bodyLarge
    }
}
