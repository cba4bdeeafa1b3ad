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

    // The joined call exists only while joined.
    Repeater {
        model: screen.state.inCall ? [screen.state] : []
        delegate: VoiceCallActive {
            required property VoiceCallScreenState modelData

            width: screen.width
            height: screen.height
            callState: modelData
        }
    }

    HoverHandler {
        id: hover

        // The scene's own changes re-send the resting pointer; only a move counts.
        property point lastPosition: Qt.point(-1, -1)

        onPointChanged: {
            const position = hover.point.position;
            if (position.x === hover.lastPosition.x && position.y === hover.lastPosition.y)
                return;
            hover.lastPosition = position;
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
