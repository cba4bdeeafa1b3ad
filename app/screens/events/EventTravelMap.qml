pragma ComponentBehavior: Bound

import QtQuick
import Qt5Compat.GraphicalEffects
import Lumtra

// The event's travel map, 280 pixels high, with rounded corners.
Item {
    id: travelMap

    required property MapBridge bridge

    objectName: "travelMap"
    implicitHeight: 280

    MapView {
        id: view

        anchors.fill: parent
        bridge: travelMap.bridge
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: view.width
                height: view.height
                radius: 12
            }
        }
    }
}
