import QtQuick
import Lumtra

// A text field's placeholder drawn as plain text, for a placeholder that is not a literal: the
// style draws `placeholderText` as AutoText. The field places it over its text area and shows it
// while it is empty.
Text {
    textFormat: Text.PlainText
    color: AppTheme.hintText
    elide: Text.ElideRight
}
