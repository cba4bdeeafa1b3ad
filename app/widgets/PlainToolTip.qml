import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A tooltip for texts that are not literals: the style's tooltip reads its text as AutoText, so a
// member's name that looks like HTML would be drawn as markup (and load its pictures).
ToolTip {
    id: tip

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: tip.font
        wrapMode: Text.Wrap
        color: tip.Material.toolTextColor
    }
}
