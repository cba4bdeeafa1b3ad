import QtQuick
import Lumtra

// The venues page: the web app's venues page.
Item {
    id: screen

    required property LocationsScreenState state

    objectName: "LocationsScreen"

    DesktopWebMapFallback {
        anchors.fill: parent
        state: screen.state.webPage
    }
}
