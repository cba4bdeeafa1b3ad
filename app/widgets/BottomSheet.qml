import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumtra

// One modal sheet from the bottom of the window, above the shell and every page, opened and
// closed through `wanted` (a binding on `visible` would break when the user closes it). It rests
// on stops, given as fractions of the window's height, and opens at `startStop`; without stops
// it is as high as its content. Dragging the handle, or the content beyond its scroll range,
// moves it; let go, it settles on the nearest stop, or closes below the lowest. A backdrop
// click and Escape close it too; `closed` then tells the caller once. What goes in `footer` stays
// at the sheet's bottom while the content above it scrolls, so buttons there stay in reach in a
// low window.
Popup {
    id: sheet

    required property bool wanted
    // Lowest first; empty: the content's height.
    property var stops: []
    property real startStop: sheet.stops.length > 0 ? sheet.stops[0] : sheet.fitStop
    property color sheetColor: AppTheme.surface
    property real cornerRadius: 16
    property real handleWidth: 40
    property color handleColor: AppTheme.mutedText
    property real handleRadius: 2
    default property alias content: body.data
    property alias footer: footerArea.data

    // The sheet's height as a fraction of the window's.
    property real extent: 0
    readonly property real windowHeight: parent ? parent.height : 0
    readonly property real handleHeight: 24
    readonly property real fitStop: sheet.windowHeight > 0
                                     ? Math.min(1, (sheet.handleHeight + body.implicitHeight + footerArea.height)
                                                / sheet.windowHeight)
                                     : 0
    readonly property var restingStops: sheet.stops.length > 0 ? sheet.stops : [sheet.fitStop]
    // Where the current drag began and whether one runs.
    property real dragStart: 0
    property bool dragging: false

    function beginDrag() {
        sheet.dragStart = sheet.extent;
        sheet.dragging = true;
    }

    // `down`: pixels the pointer moved down since the drag began.
    function dragBy(down) {
        if (!sheet.dragging || sheet.windowHeight <= 0)
            return;
        const highest = sheet.restingStops[sheet.restingStops.length - 1];
        sheet.extent = Math.max(0, Math.min(highest, sheet.dragStart - down / sheet.windowHeight));
    }

    function endDrag() {
        if (!sheet.dragging)
            return;
        sheet.dragging = false;
        const stopsNow = sheet.restingStops;
        if (sheet.extent < stopsNow[0]) {
            sheet.close();
            return;
        }
        let nearest = stopsNow[0];
        for (const stop of stopsNow) {
            if (Math.abs(stop - sheet.extent) < Math.abs(nearest - sheet.extent))
                nearest = stop;
        }
        sheet.extent = nearest;
    }

    // A popup takes its style from the window, not from the view that declares it, and the content
    // declared in a sheet asks the sheet itself (its object parent), so the style is set here.
    Material.theme: Material.Dark
    Material.accent: AppTheme.primary
    Material.primary: AppTheme.primary
    Material.background: sheet.sheetColor
    Material.foreground: AppTheme.onSurface
    // The dark style's backdrop is a light veil; the window behind keeps the light style's dark one.
    Overlay.modal: Rectangle {
        Material.theme: Material.Light
        color: Material.backgroundDimColor
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    x: 0
    y: sheet.windowHeight - sheet.height
    width: parent ? parent.width : 0
    height: sheet.extent * sheet.windowHeight

    // It slides in by its height, not by the style's fade and zoom.
    enter: null
    exit: null

    onWantedChanged: sheet.wanted ? sheet.open() : sheet.close()
    onAboutToShow: sheet.extent = sheet.startStop
    // Sized by its content, it follows the content, also content that arrives with the opening.
    onFitStopChanged: {
        if (sheet.visible && sheet.stops.length === 0 && !sheet.dragging)
            sheet.extent = sheet.fitStop;
    }
    onClosed: {
        sheet.dragging = false;
        sheet.extent = 0;
    }

    Behavior on extent {
        enabled: !sheet.dragging
        NumberAnimation {
            duration: 200
            easing.type: Easing.OutCubic
        }
    }

    // Only the top corners are round: the rest reaches below the window's edge.
    background: Item {
        clip: true

        Rectangle {
            width: parent.width
            height: parent.height + sheet.cornerRadius
            radius: sheet.cornerRadius
            color: sheet.sheetColor
        }
    }

    contentData: [
        Item {
            id: handleArea

            objectName: "sheetHandle"
            width: parent.width
            height: sheet.handleHeight

            Rectangle {
                anchors.centerIn: parent
                width: sheet.handleWidth
                height: 4
                radius: sheet.handleRadius
                color: sheet.handleColor
            }

            DragHandler {
                target: null
                xAxis.enabled: false
                onActiveChanged: active ? sheet.beginDrag() : sheet.endDrag()
                onTranslationChanged: sheet.dragBy(translation.y)
            }
        },
        Flickable {
            id: scroller

            objectName: "sheetContent"
            anchors.top: handleArea.bottom
            anchors.bottom: footerArea.top
            width: parent.width
            clip: true
            contentWidth: width
            contentHeight: body.implicitHeight
            // Pulled past its ends, the content moves the sheet instead.
            boundsBehavior: Flickable.DragOverBounds
            boundsMovement: Flickable.StopAtBounds
            onDraggingChanged: scroller.dragging ? sheet.beginDrag() : sheet.endDrag()
            onVerticalOvershootChanged: sheet.dragBy(-scroller.verticalOvershoot)

            Column {
                id: body

                width: scroller.width
            }
        },
        Column {
            id: footerArea

            objectName: "sheetFooter"
            anchors.bottom: parent.bottom
            width: parent.width
        }
    ]
}
