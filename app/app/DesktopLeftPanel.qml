pragma ComponentBehavior: Bound

import QtQuick
import Lumtra

// The list panel below the radio: the events list on event and band pages, the chat list
// everywhere else.
Rectangle {
    id: panel

    required property DesktopShellState state

    color: AppTheme.background

    Item {
        objectName: "eventsList"
        anchors.fill: parent
        visible: panel.state.showEventsList

        // The list's state lives while the events mode does; a model of one lets the view go
        // before its state.
        Repeater {
            model: panel.state.eventsList ? [panel.state.eventsList] : []

            delegate: EventsScreen {
                required property EventsScreenState modelData

                width: parent ? parent.width : 0
                height: parent ? parent.height : 0
                state: modelData
            }
        }
    }

    Item {
        objectName: "chatList"
        anchors.fill: parent
        visible: !panel.state.showEventsList

        // The list's state lives while the chat mode does; a model of one lets the view go
        // before its state.
        Repeater {
            model: panel.state.chatList ? [panel.state.chatList] : []

            delegate: ChatListScreen {
                required property ChatListScreenState modelData

                width: parent ? parent.width : 0
                height: parent ? parent.height : 0
                state: modelData
            }
        }
    }
}
