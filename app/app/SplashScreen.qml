import QtQuick
import Lumtra

// The wordmark over everything while the program starts. It takes every pointer event while
// shown; once it starts to fade, events pass to the pages below.
Rectangle {
    id: splash

    required property bool shown
    required property int fadeMs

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

    MouseArea {
        anchors.fill: parent
        enabled: splash.shown
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }
}
