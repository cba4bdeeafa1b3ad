import QtQuick
import QtWebEngine
import Lumtra

// The web view of DesktopWebMapFallback: default settings, no controls of its own, and every
// permission the page asks for (its location among them) refused.
WebEngineView {
    id: view

    required property url address

    url: view.address
    backgroundColor: AppTheme.pageBackground

    onFeaturePermissionRequested: (securityOrigin, feature) => view.grantFeaturePermission(securityOrigin, feature, false)
}
