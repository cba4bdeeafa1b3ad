import QtQuick
import QtQuick.Controls
import Lumtra

// The headers' radio button: the artwork or the radio icon under the play, pause or loading mark;
// a click plays or pauses the radio. Disabled when start-up made no audio handler (no radio).
HeaderButton {
    id: button

    tooltip: look.radioTooltip
    readonly property bool hasRadio: RadioAvailability.available

    enabled: hasRadio
    opacity: enabled ? 1 : 0.5
    onClicked: RadioNotifier.toggle()

    ChatTopHeaderContent {
        id: look

        isPlaying: button.hasRadio && RadioNotifier.isPlaying
        isLoading: button.hasRadio && RadioNotifier.isLoading
    }

    contentItem: RadioFace {
        spinner: look.radioSpinner
        mark: look.radioMark
    }

    // The face as its own type: an id inside the deferred content item would make it immediate.
    component RadioFace: Item {
        id: face

        required property bool spinner
        required property string mark

        RoundImage {
            id: art

            objectName: "radioArt"
            anchors.fill: parent
            anchors.margins: 1
            source: RadioAvailability.available ? RadioNotifier.artUrl : ""
            sourceSize: Qt.size(128, 128)
        }

        MdIcon {
            objectName: "radioIcon"
            anchors.centerIn: parent
            visible: art.status !== RoundImage.Ready
            glyph: AppIcons.radio
            iconColor: AppTheme.mutedText
            size: 18
        }

        Rectangle {
            anchors.centerIn: parent
            width: 20
            height: 20
            radius: 10
            color: AppTheme.mediaMarkFill

            BusyIndicator {
                objectName: "radioSpinner"
                anchors.centerIn: parent
                width: 18
                height: 18
                padding: 1
                visible: face.spinner
                running: visible
            }

            MdIcon {
                objectName: "radioMark"
                anchors.centerIn: parent
                visible: !face.spinner
                glyph: face.mark
                iconColor: AppTheme.text
                size: 14
            }
        }
    }
}
