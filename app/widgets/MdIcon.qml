import QtQuick
import Lumtra

// One glyph of the icon font. `outlineOnly` draws the glyph's outline, for icons whose
// outlined variant the font lacks.
Text {
    id: icon

    required property string glyph
    property color iconColor: AppTheme.mutedText
    property int size: 24
    property bool outlineOnly: false

    textFormat: Text.PlainText
    text: glyph
    color: outlineOnly ? "transparent" : iconColor
    style: outlineOnly ? Text.Outline : Text.Normal
    styleColor: iconColor
    font.family: AppIcons.family
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
