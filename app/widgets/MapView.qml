import QtQuick
import Lumtra

// A map. The web page that draws it exists only while the map is on screen and can be shown, so
// the web engine starts with the first map shown; where no map can run, the notice takes its
// place.
Item {
    id: root

    required property MapBridge bridge

    Loader {
        id: page

        objectName: "mapPage"
        anchors.fill: parent
        active: root.visible && root.bridge.failure === ""
        Component.onCompleted: setSource(Qt.resolvedUrl("MapWebSurface.qml"), { bridge: root.bridge })
    }

    Rectangle {
        objectName: "mapNotice"
        anchors.fill: parent
        visible: root.bridge.failure !== ""
        color: AppTheme.surface

        Text {
            anchors.fill: parent
            anchors.margins: 16
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            text: "Karte auf diesem System nicht verfügbar"
            color: AppTheme.secondaryText
            font: AppTheme.bodyMedium
        }
    }
}
