import QtQuick
import QtQuick.Controls.Material
import Lumtra

// Shown while a page's value loads for the first time.
Item {
    BusyIndicator {
        anchors.centerIn: parent
        running: true
        Material.accent: AppTheme.primary
    }
}
