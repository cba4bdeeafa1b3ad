import QtQuick
import QtWebEngine
import Lumtra

// The web view of DesktopWebMapFallback: default settings, no controls of its own, every
// permission the page asks for (its location among them) refused, and kept on the web app's
// site by its state.
WebEngineView {
    id: view

    required property DesktopWebMapFallbackState page

    url: view.page.address
    backgroundColor: AppTheme.pageBackground
    settings.unknownUrlSchemePolicy: WebEngineSettings.DisallowUnknownUrlSchemes
    Component.onCompleted: WebViewMemory.viewOpened()
    Component.onDestruction: WebViewMemory.viewClosed()

    onFeaturePermissionRequested: (securityOrigin, feature) => view.grantFeaturePermission(securityOrigin, feature, false)
    onNavigationRequested: request => {
        const linkClicked = request.navigationType === WebEngineNavigationRequest.LinkClickedNavigation;
        if (!view.page.acceptNavigation(request.url, request.isMainFrame, linkClicked))
            request.action = WebEngineNavigationRequest.IgnoreRequest;
    }
    onNewWindowRequested: request => view.page.openWindow(request.requestedUrl, request.userInitiated)
}
