import QtQuick
import QtQuick.Controls
import Lumtra

// The snack bar host's current message at the bottom of the window. A popup of the overlay above
// all others, so it stays readable while a dialog or a sheet is open; it takes no input.
Popup {
    id: bar

    required property SnackBarHost host

    parent: Overlay.overlay
    // Every other popup keeps the default z.
    z: 1000
    x: (parent.width - width) / 2
    y: parent.height - height - 16
    width: Math.min(560, parent.width - 32)
    leftPadding: 16
    rightPadding: 16
    topPadding: 14
    bottomPadding: 14
    modal: false
    focus: false
    closePolicy: Popup.NoAutoClose
    visible: bar.host.visible
    // It appears and goes at once, like the messages it replaces one after another.
    enter: null
    exit: null

    background: Rectangle {
        objectName: "snackBar"
        radius: 4
        color: bar.host.background
    }

    contentItem: Text {
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: bar.host.text
        color: bar.host.foreground
        font: AppTheme.bodyLarge
    }
}
