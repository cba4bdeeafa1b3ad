import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A tooltip for texts that are not literals: the style's tooltip reads its text as AutoText, so a
// member's name that looks like HTML would be drawn as markup (and load its pictures).
ToolTip {
    id: tip

    // Its item may leave the screen under a resting pointer (its page hidden or gone): no hover
    // ends then, so the tip closes itself.
    Connections {
        target: tip.parent

        function onVisibleChanged() {
            if (!tip.parent.visible)
                tip.close();
        }
    }

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: tip.font
        wrapMode: Text.Wrap
        color: tip.Material.toolTextColor
    }
}
