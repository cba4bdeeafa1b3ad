import QtQuick
import QtQuick.Controls
import Lumtra

// The wordmark over everything while the program starts. While shown, it lies over the dialogs
// too and takes every pointer event, theirs included; once it starts to fade, the dialogs come
// to the front and events pass to what lies below.
Rectangle {
    id: splash

    required property bool shown
    required property int fadeMs

    objectName: "splash"
    color: AppTheme.background
    opacity: shown ? 1 : 0
    visible: opacity > 0

    Behavior on opacity {
        NumberAnimation {
            duration: splash.fadeMs
        }
    }

    LumtraWordmark {
        anchors.centerIn: parent
        fontSize: splash.width * 0.18
    }

    // Dialogs lie above every item; this one lies above them while the splash is shown.
    Popup {
        x: 0
        y: 0
        z: 1000
        width: splash.width
        height: splash.height
        padding: 0
        modal: true
        dim: false
        closePolicy: Popup.NoAutoClose
        visible: splash.shown
        enter: Transition {}
        exit: Transition {}

        background: Rectangle {
            color: AppTheme.background
        }

        contentItem: Item {
            LumtraWordmark {
                anchors.centerIn: parent
                fontSize: splash.width * 0.18
            }
        }
    }
}
