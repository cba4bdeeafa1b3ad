import QtQuick
import QtMultimedia
import Lumtra

// One video track of a call, covering the item (cropped, not mirrored, no smoothing). The call
// client draws into the output's sink; the view reports each new frame size as width ÷ height.
Item {
    id: view

    required property VoiceCallScreenState callState
    required property string identity
    required property string trackId

    property string attachedTrack: ""

    function follow() {
        if (view.attachedTrack === view.trackId)
            return;
        if (view.attachedTrack !== "")
            view.callState.detachVideo(view.attachedTrack, output.videoSink);
        view.attachedTrack = view.trackId;
        if (view.trackId !== "")
            view.callState.attachVideo(view.trackId, output.videoSink);
    }

    onTrackIdChanged: view.follow()
    Component.onCompleted: view.follow()
    Component.onDestruction: {
        if (view.attachedTrack !== "")
            view.callState.detachVideo(view.attachedTrack, output.videoSink);
    }

    VideoOutput {
        id: output

        objectName: "callVideoOutput"
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
        smooth: false
        onSourceRectChanged: view.callState.reportVideoSize(view.identity, output.sourceRect.width,
                                                            output.sourceRect.height)
    }
}
