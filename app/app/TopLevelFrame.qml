import QtQuick
import Lumtra

// A full-window page under the window strip (drag area, double-click maximise, the window
// buttons), since a frameless window has no system buttons. It comes in with a page transition.
// A page pushed without a location closes with Escape while it is the topmost.
Rectangle {
    id: frame

    required property RoutePage page
    required property int index
    required property Router router
    required property WindowFrameState windowFrame

    color: AppTheme.pageBackground

    Keys.enabled: !frame.page.hasLocation && frame.index === frame.router.topPages.count - 1
    Keys.onEscapePressed: frame.router.pop()
    Component.onCompleted: {
        if (!frame.page.hasLocation)
            frame.forceActiveFocus();
    }

    // The page takes the pointer's hover: the buttons of the shell beneath lose it, and their
    // tips close.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        hoverEnabled: true
    }

    DesktopTitleBar {
        id: strip

        anchors.left: parent.left
        anchors.right: parent.right
        windowFrame: frame.windowFrame
        showWordmark: false
    }

    Rectangle {
        id: stripDivider

        anchors.top: strip.bottom
        width: parent.width
        height: 1
        color: AppTheme.divider
    }

    PageHost {
        anchors.top: stripDivider.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        page: frame.page
    }

    NumberAnimation on opacity {
        from: 0
        to: 1
        duration: 250
        easing.type: Easing.OutCubic
    }

    NumberAnimation on y {
        from: frame.height * 0.08
        to: 0
        duration: 250
        easing.type: Easing.OutCubic
    }
}
