pragma ComponentBehavior: Bound

import QtQuick
import Lumtra

// The four layouts of a joined call, as a dark pill of icon buttons.
Rectangle {
    id: selector

    required property VoiceCallScreenState callState

    width: buttons.implicitWidth + 8
    height: buttons.implicitHeight + 8
    radius: height / 2
    color: AppTheme.alpha(AppTheme.shade, 0.6)

    Row {
        id: buttons

        anchors.centerIn: parent
        spacing: 2

        Repeater {
            model: [
                { icon: AppIcons.viewGrid, tip: "Raster" },
                { icon: AppIcons.viewQuilt, tip: "Kacheln" },
                { icon: AppIcons.centerFocus, tip: "Fokus" },
                { icon: AppIcons.flipToBack, tip: "PiP" }
            ]

            delegate: Rectangle {
                id: modeButton

                required property var modelData
                required property int index
                readonly property bool current: selector.callState.layoutMode === modeButton.index

                objectName: "mode" + modeButton.modelData.tip
                width: 36
                height: 36
                radius: 18
                color: modeButton.current ? Qt.alpha(AppTheme.primary, 0.3) : "transparent"

                Behavior on color {
                    ColorAnimation {
                        duration: 150
                    }
                }

                MdIcon {
                    anchors.centerIn: parent
                    glyph: modeButton.modelData.icon
                    iconColor: modeButton.current ? AppTheme.primary : AppTheme.mutedText
                    size: 20
                }

                HoverHandler {
                    id: hover
                }

                PlainToolTip {
                    visible: hover.hovered
                    text: modeButton.modelData.tip
                }

                TapHandler {
                    onTapped: selector.callState.selectLayoutMode(modeButton.index)
                }
            }
        }
    }
}
