import QtQuick
import Lumtra

// The small dark pill over a map's bottom-right corner: the band map's legend, the venue map's
// "Navigation".
Rectangle {
    default property alias content: row.data

    anchors.right: parent.right
    anchors.bottom: parent.bottom
    anchors.margins: 12
    implicitWidth: row.implicitWidth + 20
    implicitHeight: 32
    radius: height / 2
    color: AppTheme.snackBackground
    border.width: 1
    border.color: AppTheme.divider

    Row {
        id: row

        anchors.centerIn: parent
        spacing: 6
    }
}
