import QtQuick
import Lumtra

// A picture covering its box over its blurred preview; a media icon when it fails to load or
// has no source.
Item {
    id: tile

    required property string source
    required property string preview
    required property int iconSize

    clip: true

    Image {
        anchors.fill: parent
        visible: tile.preview !== ""
        source: tile.preview
        sourceSize.width: Math.max(1, Math.ceil(tile.width))
        sourceSize.height: Math.max(1, Math.ceil(tile.height))
        fillMode: Image.Stretch
        asynchronous: true
        cache: true
    }

    Image {
        id: image

        objectName: "tileImage"
        anchors.fill: parent
        // Decoded at the size shown: a small file can claim a picture of hundreds of MiB.
        source: tile.width > 0 && tile.height > 0 ? tile.source : ""
        sourceSize.width: Math.max(1, Math.ceil(tile.width * Screen.devicePixelRatio))
        sourceSize.height: Math.max(1, Math.ceil(tile.height * Screen.devicePixelRatio))
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
    }

    MdIcon {
        objectName: "mediaIcon"
        anchors.centerIn: parent
        visible: tile.source === "" || image.status === Image.Error
        glyph: AppIcons.imageArea
        iconColor: AppTheme.mutedText
        size: tile.iconSize
    }
}
