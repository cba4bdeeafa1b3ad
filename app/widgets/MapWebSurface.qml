import QtQuick
import QtWebEngine
import Lumtra
import Lumtra.MapWeb

// The web page that draws a map, with the bridge as its one channel object. MapView loads it
// only while a map can be shown.
WebEngineView {
    id: view

    required property MapBridge bridge

    profile: MapWebSetup.profileFor(view.bridge)
    webChannel: MapWebSetup.channelFor(view.bridge)
    url: view.bridge.pageUrl
    backgroundColor: AppTheme.surface
    settings.javascriptCanOpenWindows: false
    settings.pluginsEnabled: false
    Component.onCompleted: WebViewMemory.viewOpened()
    Component.onDestruction: {
        view.bridge.reportPageClosed();
        WebViewMemory.viewClosed();
    }

    onNavigationRequested: request => {
        const linkClicked = request.navigationType === WebEngineNavigationRequest.LinkClickedNavigation;
        if (!view.bridge.acceptNavigation(request.url, linkClicked))
            request.action = WebEngineNavigationRequest.IgnoreRequest;
    }
    onNewWindowRequested: request => view.bridge.openLink(request.requestedUrl)
    onJavaScriptConsoleMessage: (level, message, lineNumber, sourceId) => view.bridge.reportConsoleMessage(message)
    onLoadingChanged: loadingInfo => {
        if (loadingInfo.status === WebEngineView.LoadFailedStatus)
            view.bridge.reportLoadFailed(loadingInfo.url, loadingInfo.errorString);
    }
    onRenderProcessTerminated: (terminationStatus, exitCode) => view.bridge.reportPageEnded()
}
