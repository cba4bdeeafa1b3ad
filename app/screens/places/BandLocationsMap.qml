import QtQuick
import Lumtra

// The band map, 340 pixels high, with its legend; the legend takes no taps.
Item {
    id: bandMap

    required property MapBridge bridge

    objectName: "bandMap"
    implicitHeight: 340

    component LegendDot: Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 10
        height: 10
        radius: 5
    }

    component LegendText: Text {
        anchors.verticalCenter: parent.verticalCenter
        color: AppTheme.text
        font: AppTheme.bodySmall
    }

    MapView {
        anchors.fill: parent
        bridge: bandMap.bridge
    }

    MapPill {
        objectName: "mapLegend"

        LegendDot {
            color: AppTheme.mapMarkerOther
        }

        LegendText {
            text: "Auftrittsort"
        }

        LegendDot {
            color: AppTheme.primary
        }

        LegendText {
            text: "Aktuell"
        }
    }
}
