import QtQuick
import QtQuick.Templates as T

// A button's or delegate's label drawn as plain text, as its `contentItem`: the style's label reads
// the text as AutoText, so a text that looks like HTML would be drawn as markup (and in this Qt an
// <img> there can crash the program). The colour is the one the style gives the button's icon,
// which follows the same states as its label.
Text {
    id: label

    required property T.AbstractButton control

    text: label.control.text
    textFormat: Text.PlainText
    font: label.control.font
    color: label.control.icon.color
    horizontalAlignment: label.control instanceof T.ItemDelegate ? Text.AlignLeft : Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    elide: Text.ElideRight
}
