import QtQuick
import Lumtra

// The web app's page filling the page area on the dark background; all navigation happens
// inside it. The web engine starts only with this view, and not at all where none runs. The view
// and its page exist only while the page is on screen: under another page they go, and with the
// last web view the engine's helper processes end.
Rectangle {
    id: root

    required property DesktopWebMapFallbackState state

    color: AppTheme.pageBackground

    Loader {
        objectName: "webMapPage"
        anchors.fill: parent
        active: root.visible && root.state.showsWebView
        Component.onCompleted: setSource(Qt.resolvedUrl("WebMapPage.qml"), { page: root.state })
    }
}
