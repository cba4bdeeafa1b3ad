import QtQuick
import Lumtra

// The headers' voice-call button: a telephone, or a green equaliser while a call runs.
HeaderButton {
    id: button

    property bool callActive: false

    tooltip: "Sprachanruf"

    ChatTopHeaderContent {
        id: look

        callActive: button.callActive
    }

    contentItem: MdIcon {
        objectName: "callIcon"
        glyph: look.callIcon
        iconColor: look.callIconColor
        size: 20
    }
}
