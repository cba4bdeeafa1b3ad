import QtQuick
import QtQuick.Controls.Material
import Lumtra

// A picture that fits the view and zooms by wheel and pinch about the pointer, from 0.8 times the
// fitting scale to 4 times the covering one; zoomed beyond the view, a drag moves it. A spinner
// while it loads, a broken-picture icon when it fails. It decodes at the size the view shows.
Item {
    id: zoomable

    required property url source
    // Larger than the view: a drag pans the picture rather than whatever holds the view.
    readonly property bool zoomed: image.shownWidth > zoomable.width + 0.5
                                   || image.shownHeight > zoomable.height + 0.5
    signal tapped

    readonly property real fitScale: image.implicitWidth > 0
                                     ? Math.min(zoomable.width / image.implicitWidth,
                                                zoomable.height / image.implicitHeight) : 1
    readonly property real coverScale: image.implicitWidth > 0
                                       ? Math.max(zoomable.width / image.implicitWidth,
                                                  zoomable.height / image.implicitHeight) : 1
    readonly property real minScale: zoomable.fitScale * 0.8
    readonly property real maxScale: zoomable.coverScale * 4

    // Scales to `scale` keeping the picture's point under `at` (view coordinates) where it is.
    function zoomAbout(at: point, scale: real) {
        const next = Math.max(zoomable.minScale, Math.min(zoomable.maxScale, scale));
        const u = (at.x - image.x) / image.scale;
        const v = (at.y - image.y) / image.scale;
        image.scale = next;
        zoomable.moveTo(at.x - u * next, at.y - v * next);
    }

    // Places the picture's top left corner, centred on an axis where it is smaller than the view
    // and with no gap at an edge where it is larger.
    function moveTo(x: real, y: real) {
        image.x = image.shownWidth <= zoomable.width ? (zoomable.width - image.shownWidth) / 2
                                                     : Math.min(0, Math.max(zoomable.width - image.shownWidth, x));
        image.y = image.shownHeight <= zoomable.height ? (zoomable.height - image.shownHeight) / 2
                                                       : Math.min(0, Math.max(zoomable.height - image.shownHeight, y));
    }

    function fit() {
        image.scale = zoomable.fitScale;
        zoomable.moveTo(0, 0);
    }

    clip: true
    onWidthChanged: zoomable.fit()
    onHeightChanged: zoomable.fit()

    Image {
        id: image

        readonly property real shownWidth: image.implicitWidth * image.scale
        readonly property real shownHeight: image.implicitHeight * image.scale

        objectName: "zoomImage"
        transformOrigin: Item.TopLeft
        // Not before the view has a size: it would decode once at one pixel.
        source: zoomable.width > 0 && zoomable.height > 0 ? zoomable.source : ""
        sourceSize.width: Math.max(1, Math.ceil(zoomable.width * Screen.devicePixelRatio))
        sourceSize.height: Math.max(1, Math.ceil(zoomable.height * Screen.devicePixelRatio))
        asynchronous: true
        onStatusChanged: {
            if (image.status === Image.Ready)
                zoomable.fit();
        }
    }

    PinchHandler {
        id: pinch

        property real startScale: 1

        target: null
        onActiveChanged: pinch.startScale = image.scale
        onActiveScaleChanged: {
            if (pinch.active)
                zoomable.zoomAbout(pinch.centroid.position, pinch.startScale * pinch.activeScale);
        }
    }

    DragHandler {
        id: pan

        property point start

        objectName: "panHandler"
        target: null
        enabled: zoomable.zoomed
        onActiveChanged: pan.start = Qt.point(image.x, image.y)
        onTranslationChanged: {
            if (pan.active)
                zoomable.moveTo(pan.start.x + pan.translation.x, pan.start.y + pan.translation.y);
        }
    }

    WheelHandler {
        target: null
        onWheel: event => zoomable.zoomAbout(Qt.point(event.x, event.y),
                                             image.scale * (event.angleDelta.y > 0 ? 1.15 : 1 / 1.15))
    }

    TapHandler {
        onTapped: zoomable.tapped()
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: image.status === Image.Loading
        running: visible
        Material.accent: AppTheme.onPrimary
    }

    MdIcon {
        objectName: "brokenImage"
        anchors.centerIn: parent
        visible: image.status === Image.Error
        glyph: AppIcons.imageBroken
        iconColor: AppTheme.mutedText
        size: 64
    }
}
