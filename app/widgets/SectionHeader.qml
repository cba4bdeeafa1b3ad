import QtQuick
import Lumtra

// A section's title on the band and venue pages, in small red capitals.
Text {
    required property string title

    objectName: "sectionHeader"
    text: title
    color: AppTheme.primary
    font.family: AppTheme.fontFamily
    font.pixelSize: 12
    font.bold: true
    font.capitalization: Font.AllUppercase
    font.letterSpacing: 1.2
}
