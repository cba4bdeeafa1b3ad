pragma ComponentBehavior: Bound

import QtQuick
import Lumtra

// A run of pictures from one sender: up to four square tiles in two columns, the last carrying
// "+N" for the pictures beyond; a tap opens the gallery on the run.
Grid {
    id: grid

    required property MessageBubbleState state
    required property real maxWidth

    readonly property real tileSize: Math.floor((grid.maxWidth - 4) / 2)

    objectName: "imageGrid"
    columns: 2
    spacing: 4
    // The software renderer draws no layer effects: square corners there rather than no picture.
    layer.enabled: grid.visible && grid.GraphicsInfo.api !== GraphicsInfo.Software
    layer.effect: BubbleCornerMask {
        isMe: grid.state.isMe
    }

    Repeater {
        model: grid.state.gridTiles

        delegate: Item {
            id: cell

            required property var modelData
            required property int index

            objectName: "gridTile"
            width: grid.tileSize
            height: grid.tileSize

            MediaTile {
                anchors.fill: parent
                source: cell.modelData.source
                preview: cell.modelData.preview
                iconSize: 30
            }

            Rectangle {
                anchors.fill: parent
                visible: overflow.visible
                color: AppTheme.moreMediaVeil
            }
            Text {
                id: overflow

                objectName: "gridOverflow"
                anchors.centerIn: parent
                visible: cell.index === 3 && grid.state.gridOverflow !== ""
                textFormat: Text.PlainText
                text: grid.state.gridOverflow
                color: AppTheme.onPrimary
                font.pixelSize: 24
                font.bold: true
            }

            TapHandler {
                onTapped: grid.state.openGallery(cell.index)
            }
        }
    }
}
