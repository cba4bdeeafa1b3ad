import QtQuick
import QtQuick.Controls.Material
import Lumtra

// Shown while a page's value loads for the first time.
Item {
    // A hidden indicator that still runs keeps the window drawing.
    BusyIndicator {
        anchors.centerIn: parent
        running: visible
        Material.accent: AppTheme.primary
    }
}
