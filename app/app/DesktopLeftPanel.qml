import QtQuick
import Lumtra

// The list panel below the radio: the events list on event and band pages, the chat list
// everywhere else. Both lists come with their own parts of the program.
Rectangle {
    id: panel

    required property DesktopShellState state

    color: AppTheme.background

    Item {
        objectName: "eventsList"
        anchors.fill: parent
        visible: panel.state.showEventsList
    }

    Item {
        objectName: "chatList"
        anchors.fill: parent
        visible: !panel.state.showEventsList
    }
}
