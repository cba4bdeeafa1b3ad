pragma ComponentBehavior: Bound

import QtQuick
import Lumtra

// The call page of one chat: the lobby until joined, then the joined call. Pointer movement and
// taps anywhere keep the controls up; they pass on to the views below.
Item {
    id: screen

    required property VoiceCallScreenState state

    objectName: "VoiceCallScreen"

    VoiceCallLobby {
        anchors.fill: parent
        visible: !screen.state.inCall
        callState: screen.state
        onCloseTapped: screen.state.closePage()
    }

    Loader {
        anchors.fill: parent
        active: screen.state.inCall
        sourceComponent: VoiceCallActive {
            callState: screen.state
        }
    }

    HoverHandler {
        onPointChanged: screen.state.pointerActivity()
        onHoveredChanged: {
            if (hovered)
                screen.state.pointerActivity();
        }
    }

    TapHandler {
        gesturePolicy: TapHandler.DragThreshold
        grabPermissions: PointerHandler.ApprovesTakeOverByAnything
        onPressedChanged: {
            if (pressed)
                screen.state.pointerActivity();
        }
    }
}
