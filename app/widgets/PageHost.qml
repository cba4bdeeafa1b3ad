import QtQuick
import Lumtra

// Shows one page the router built: its view, handed the page's state.
Loader {
    id: host

    required property RoutePage page

    Component.onCompleted: host.setSource(host.page.view, { state: host.page.state })
}
