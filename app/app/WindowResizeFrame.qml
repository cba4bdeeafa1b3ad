import QtQuick
import Lumtra

// Resizing from within 8 px of any edge of the window.
Item {
    id: frame

    required property WindowFrameState windowFrame
    readonly property int margin: windowFrame.resizeMargin

    component Edge: Item {
        id: edge

        required property WindowFrameState windowFrame
        required property int edges
        required property int cursor

        enabled: !windowFrame.maximized

        HoverHandler {
            cursorShape: edge.cursor
        }
        DragHandler {
            target: null
            onActiveChanged: if (active) edge.windowFrame.startResize(edge.edges)
        }
    }

    Edge {
        windowFrame: frame.windowFrame
        x: frame.margin; width: frame.width - 2 * frame.margin; height: frame.margin
        edges: Qt.TopEdge; cursor: Qt.SizeVerCursor
    }
    Edge {
        windowFrame: frame.windowFrame
        x: frame.margin; y: frame.height - frame.margin; width: frame.width - 2 * frame.margin; height: frame.margin
        edges: Qt.BottomEdge; cursor: Qt.SizeVerCursor
    }
    Edge {
        windowFrame: frame.windowFrame
        y: frame.margin; width: frame.margin; height: frame.height - 2 * frame.margin
        edges: Qt.LeftEdge; cursor: Qt.SizeHorCursor
    }
    Edge {
        windowFrame: frame.windowFrame
        x: frame.width - frame.margin; y: frame.margin; width: frame.margin; height: frame.height - 2 * frame.margin
        edges: Qt.RightEdge; cursor: Qt.SizeHorCursor
    }
    Edge {
        windowFrame: frame.windowFrame
        width: frame.margin; height: frame.margin
        edges: Qt.TopEdge | Qt.LeftEdge; cursor: Qt.SizeFDiagCursor
    }
    Edge {
        windowFrame: frame.windowFrame
        x: frame.width - frame.margin; y: frame.height - frame.margin; width: frame.margin; height: frame.margin
        edges: Qt.BottomEdge | Qt.RightEdge; cursor: Qt.SizeFDiagCursor
    }
    Edge {
        windowFrame: frame.windowFrame
        x: frame.width - frame.margin; width: frame.margin; height: frame.margin
        edges: Qt.TopEdge | Qt.RightEdge; cursor: Qt.SizeBDiagCursor
    }
    Edge {
        windowFrame: frame.windowFrame
        y: frame.height - frame.margin; width: frame.margin; height: frame.margin
        edges: Qt.BottomEdge | Qt.LeftEdge; cursor: Qt.SizeBDiagCursor
    }
}
