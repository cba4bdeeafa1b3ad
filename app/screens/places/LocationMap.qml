import QtQuick
import Lumtra

// The venue map, 340 pixels high, with "Navigation" over its corner.
Item {
    id: venueMap

    required property MapBridge bridge

    signal navigate

    objectName: "locationMap"
    implicitHeight: 340

    MapView {
        anchors.fill: parent
        bridge: venueMap.bridge
    }

    MapPill {
        objectName: "navigation"

        MdIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: AppIcons.directions
            iconColor: AppTheme.primary
            size: 16
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Navigation"
            color: AppTheme.text
            font: AppTheme.bodySmall
        }

        TapHandler {
            onTapped: venueMap.navigate()
        }
    }
}
