import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumtra

// A modal dialog over the whole window that a page's state opens and closes through `wanted`;
// a binding on `visible` would break when the user closes it.
Dialog {
    required property bool wanted

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(400, parent.width - 48)
    modal: true
    // A popup takes its style from the window, not from the page that declares it.
    Material.theme: Material.Dark
    Material.accent: AppTheme.primary
    Material.background: AppTheme.surface
    onWantedChanged: wanted ? open() : close()
}
