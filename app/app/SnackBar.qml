import QtQuick
import Lumtra

// The snack bar host's current message at the bottom of the window.
Rectangle {
    id: bar

    required property SnackBarHost host

    anchors.bottom: parent.bottom
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottomMargin: 16
    width: Math.min(560, parent.width - 32)
    height: message.implicitHeight + 28
    radius: 4
    visible: host.visible
    color: host.error ? AppTheme.error : AppTheme.snackBackground

    Text {
        id: message

        anchors.verticalCenter: parent.verticalCenter
        x: 16
        width: parent.width - 32
        wrapMode: Text.Wrap
        text: bar.host.text
        color: bar.host.error ? AppTheme.onError : AppTheme.text
        font: AppTheme.bodyLarge
    }
}
