import QtQuick
import QtQuick.Controls
import Lumtra

// A rounded search field: a search icon in front and, behind the text, whatever the caller puts
// in it (a close button, a spinner, actions).
Rectangle {
    id: field

    required property string placeholder
    default property alias trailing: trailingRow.data

    // Every change the user makes.
    signal edited(string text)

    // Empties the field and takes its focus, without an `edited`.
    function clear() {
        input.clear();
        input.focus = false;
    }

    implicitHeight: 44
    radius: 22
    color: AppTheme.fieldFill

    MdIcon {
        id: icon

        x: 12
        anchors.verticalCenter: parent.verticalCenter
        glyph: AppIcons.magnify
        size: 20
    }

    TextField {
        id: input

        objectName: "searchInput"
        anchors.left: icon.right
        anchors.leftMargin: 4
        anchors.right: trailingRow.left
        anchors.verticalCenter: parent.verticalCenter
        // Set here: inside a popup the style's theme does not reach the field.
        color: AppTheme.text
        background: null
        onTextEdited: field.edited(input.text)

        PlainPlaceholder {
            x: input.leftPadding
            y: input.topPadding
            width: input.width - input.leftPadding - input.rightPadding
            height: input.height - input.topPadding - input.bottomPadding
            verticalAlignment: input.verticalAlignment
            visible: input.length === 0 && input.preeditText === ""
            text: field.placeholder
            font: input.font
        }
    }

    Row {
        id: trailingRow

        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
    }
}
