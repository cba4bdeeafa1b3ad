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
        source: tile.source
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
