pragma ComponentBehavior: Bound

import QtQuick
import Lumtra

// Every emoji by category: the bar of categories, the recent emojis first, above a grid of
// eight columns. No search and no backspace.
Rectangle {
    id: picker

    signal emojiSelected(string emoji)

    implicitHeight: 320
    color: AppTheme.pageBackground

    EmojiPickerState {
        id: pickerState

        recents: EmojiRecents
    }

    Item {
        id: categoryBar

        readonly property real tabWidth: categoryBar.width / Math.max(1, tabs.count)

        width: parent.width
        height: 46

        Row {
            Repeater {
                id: tabs

                model: pickerState.categoryIcons

                delegate: Item {
                    id: tab

                    required property string modelData
                    required property int index

                    objectName: "emojiCategory" + tab.index
                    width: categoryBar.tabWidth
                    height: categoryBar.height

                    MdIcon {
                        anchors.centerIn: parent
                        glyph: tab.modelData
                        size: 22
                        iconColor: tab.index === pickerState.currentCategory ? AppTheme.primary : AppTheme.mutedText
                    }

                    TapHandler {
                        onTapped: pickerState.currentCategory = tab.index
                    }
                }
            }
        }

        Rectangle {
            objectName: "emojiCategoryIndicator"
            anchors.bottom: parent.bottom
            x: pickerState.currentCategory * categoryBar.tabWidth
            width: categoryBar.tabWidth
            height: 2
            color: AppTheme.primary
        }
    }

    GridView {
        id: grid

        objectName: "emojiGrid"
        anchors.top: categoryBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        cellWidth: grid.width / 8
        cellHeight: 44
        clip: true
        model: pickerState.emojis

        Connections {
            target: pickerState

            function onCurrentCategoryChanged() {
                grid.positionViewAtBeginning();
            }
        }

        delegate: Item {
            id: cell

            required property string emoji

            objectName: "emojiCell"
            width: grid.cellWidth
            height: grid.cellHeight

            Text {
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: cell.emoji
                // The colour font draws every emoji, joined sequences as one glyph.
                font.family: "Noto Color Emoji"
                font.pixelSize: 26
            }

            TapHandler {
                onTapped: {
                    pickerState.choose(cell.emoji);
                    picker.emojiSelected(cell.emoji);
                }
            }
        }
    }

    Text {
        objectName: "noRecents"
        anchors.centerIn: grid
        visible: pickerState.noRecents
        text: "No Recents"
        color: AppTheme.mutedText
        font.family: AppTheme.fontFamily
        font.pixelSize: 20
    }
}
