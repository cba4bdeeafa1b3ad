pragma ComponentBehavior: Bound

import QtQuick
import Lumtra

// The product's wordmark: "lumtra" in white and a red full stop.
Row {
    id: wordmark

    property real fontSize: 22

    Repeater {
        model: [{ text: "lumtra", color: AppTheme.onBackground }, { text: ".", color: AppTheme.primary }]
        delegate: Text {
            required property var modelData

            textFormat: Text.PlainText
            text: modelData.text
            color: modelData.color
            lineHeight: 1.0
            font.family: AppTheme.fontFamily
            font.weight: Font.Black
            font.pixelSize: wordmark.fontSize
            font.letterSpacing: -0.04 * wordmark.fontSize
        }
    }
}
