import QtQuick
import QtQuick.Controls

// Cuts a square out of a picture: the picture fitted, the frame dragged, resized by its corner
// and zoomed with the mouse wheel. Escape cancels.
Dialog {
    id: dialog

    required property url source
    // A CropFrame: the square in the picture's pixels.
    required property QtObject frame

    objectName: "cropDialog"
    anchors.centerIn: parent
    width: parent ? Math.min(parent.width - 48, 760) : 760
    height: parent ? Math.min(parent.height - 48, 640) : 640
    modal: true
    closePolicy: Popup.CloseOnEscape
    title: "Bild zuschneiden"

    contentItem: Item {
        id: area

        // Picture pixels to view pixels, and where the fitted picture begins.
        readonly property real ratio: dialog.frame.picture.width > 0 ? picture.paintedWidth / dialog.frame.picture.width : 0
        readonly property real pictureLeft: (width - picture.paintedWidth) / 2
        readonly property real pictureTop: (height - picture.paintedHeight) / 2

        clip: true

        Image {
            id: picture

            anchors.fill: parent
            fillMode: Image.PreserveAspectFit
            autoTransform: true
            source: dialog.source
        }

        WheelHandler {
            onWheel: event => dialog.frame.zoom(event.angleDelta.y > 0 ? 0.9 : 1 / 0.9)
        }

        Rectangle {
            id: box

            objectName: "cropFrame"
            x: area.pictureLeft + dialog.frame.rect.x * area.ratio
            y: area.pictureTop + dialog.frame.rect.y * area.ratio
            width: dialog.frame.rect.width * area.ratio
            height: width
            color: "transparent"
            border.color: "white"
            border.width: 2

            MouseArea {
                property point last

                objectName: "cropMoveArea"
                anchors.fill: parent
                cursorShape: Qt.SizeAllCursor
                onPressed: mouse => last = mapToItem(area, mouse.x, mouse.y)
                onPositionChanged: mouse => {
                    const now = mapToItem(area, mouse.x, mouse.y);
                    dialog.frame.moveBy((now.x - last.x) / area.ratio, (now.y - last.y) / area.ratio);
                    last = now;
                }
            }

            Rectangle {
                x: parent.width - width / 2
                y: parent.height - height / 2
                width: 18
                height: 18
                radius: 9
                color: "white"

                MouseArea {
                    property point last

                    objectName: "cropResizeArea"
                    anchors.fill: parent
                    cursorShape: Qt.SizeFDiagCursor
                    onPressed: mouse => last = mapToItem(area, mouse.x, mouse.y)
                    onPositionChanged: mouse => {
                        const now = mapToItem(area, mouse.x, mouse.y);
                        const delta = Math.max(now.x - last.x, now.y - last.y);
                        dialog.frame.resizeBy(delta / area.ratio);
                        last = now;
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "cropCancelButton"
            text: "Abbrechen"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "cropApplyButton"
            text: "Übernehmen"
            highlighted: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}
