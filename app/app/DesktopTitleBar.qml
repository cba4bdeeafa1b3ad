import QtQuick
import Lumtra

// The window's own title bar: drag to move, double-click to maximise or restore, and the
// minimise, maximise or restore and close buttons.
Rectangle {
    id: bar

    required property WindowFrameState windowFrame
    property bool showWordmark: true

    height: windowFrame.titleBarHeight
    color: AppTheme.surface

    Item {
        id: dragArea

        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: buttons.left

        LumtraWordmark {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            fontSize: 22
            visible: bar.showWordmark
        }

        DragHandler {
            target: null
            onActiveChanged: if (active) bar.windowFrame.startMove()
        }

        TapHandler {
            onDoubleTapped: bar.windowFrame.toggleMaximize()
        }
    }

    Row {
        id: buttons

        anchors.right: parent.right
        anchors.top: parent.top

        TitleBarButton {
            objectName: "minimizeButton"
            glyph: AppIcons.minus
            tooltip: "Minimieren"
            onTapped: bar.windowFrame.minimize()
        }
        TitleBarButton {
            objectName: "maximizeButton"
            glyph: bar.windowFrame.maximizeIcon
            tooltip: bar.windowFrame.maximizeTooltip
            onTapped: bar.windowFrame.toggleMaximize()
        }
        TitleBarButton {
            objectName: "closeButton"
            glyph: AppIcons.close
            tooltip: "Schließen"
            isClose: true
            onTapped: bar.windowFrame.close()
        }
    }
}
