import QtQuick

// Signals `drawn` once, after the first frame of the window it lives in is on screen.
Item {
    id: watch

    signal drawn

    Connections {
        id: frames

        target: watch.Window.window
        function onFrameSwapped() {
            frames.enabled = false;
            watch.drawn();
        }
    }
}
