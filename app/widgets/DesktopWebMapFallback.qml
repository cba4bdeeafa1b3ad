import QtQuick
import Lumtra

// The web app's page filling the page area on the dark background; all navigation happens
// inside it. The web engine starts only with this view, and not at all where none runs.
Rectangle {
    id: root

    required property DesktopWebMapFallbackState state

    color: AppTheme.pageBackground

    Loader {
        objectName: "webMapPage"
        anchors.fill: parent
        active: root.state.showsWebView
        Component.onCompleted: setSource(Qt.resolvedUrl("WebMapPage.qml"), { page: root.state })
    }
}
