pragma ComponentBehavior: Bound

import QtQuick
import Qt5Compat.GraphicalEffects
import Lumtra

// The event's travel map, 280 pixels high, with rounded corners.
Item {
    id: travelMap

    required property MapBridge bridge

    // The map takes the wheel only once clicked into, or with Ctrl held; until then the wheel
    // scrolls the page. Leaving the map hands the wheel back to the page.
    property bool engaged: false

    objectName: "travelMap"
    implicitHeight: 280

    HoverHandler {
        onHoveredChanged: {
            if (!hovered)
                travelMap.engaged = false;
        }
    }

    MapView {
        id: view

        objectName: "travelMapView"
        anchors.fill: parent
        // A disabled map lets the wheel through to the page below.
        enabled: travelMap.engaged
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

    MouseArea {
        objectName: "travelMapCatcher"
        anchors.fill: parent
        visible: !travelMap.engaged
        onPressed: (mouse) => {
            travelMap.engaged = true;
            mouse.accepted = false;
        }
        onWheel: (wheel) => {
            // The Ctrl turn that engages the map is the map's; a plain turn goes on to the page.
            const zoom = (wheel.modifiers & Qt.ControlModifier) !== 0;
            if (zoom)
                travelMap.engaged = true;
            wheel.accepted = zoom;
        }
    }
}
