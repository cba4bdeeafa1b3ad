import QtQuick
import QtQuick.Controls.Material
import Lumtra

// A picture that fits the view and zooms by wheel and pinch, from 0.8 times the fitting scale to
// 4 times the covering one; a spinner while it loads, a broken-picture icon when it fails.
Item {
    id: zoomable

    required property url source
    signal tapped

    readonly property real fitScale: image.implicitWidth > 0
                                     ? Math.min(zoomable.width / image.implicitWidth,
                                                zoomable.height / image.implicitHeight) : 1
    readonly property real coverScale: image.implicitWidth > 0
                                       ? Math.max(zoomable.width / image.implicitWidth,
                                                  zoomable.height / image.implicitHeight) : 1
    readonly property real minScale: zoomable.fitScale * 0.8
    readonly property real maxScale: zoomable.coverScale * 4

    clip: true

    Image {
        id: image

        objectName: "zoomImage"
        anchors.centerIn: parent
        source: zoomable.source
        asynchronous: true
        scale: zoomable.fitScale
        onStatusChanged: {
            if (image.status === Image.Ready)
                image.scale = zoomable.fitScale;
        }

        PinchHandler {
            target: image
            minimumScale: zoomable.minScale
            maximumScale: zoomable.maxScale
            minimumRotation: 0
            maximumRotation: 0
        }
    }

    WheelHandler {
        target: null
        onWheel: event => {
            const factor = event.angleDelta.y > 0 ? 1.15 : 1 / 1.15;
            image.scale = Math.max(zoomable.minScale, Math.min(zoomable.maxScale, image.scale * factor));
        }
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
