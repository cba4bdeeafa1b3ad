import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumtra

// The floating header bar at the top of a page: a back button, a pill with avatar and title, and
// optionally the radio's play/pause button and a voice-call button. It places itself 8 pixels
// below its top, 10 in from the sides; its height covers that.
Item {
    id: header

    property bool showBack: false
    required property string title
    property var avatarUrl
    property var chatType
    // The back button's action.
    signal back
    // Without it the pill does not react to taps.
    property bool titleTappable: false
    signal titleTap
    property bool showRadio: false
    property bool showCall: false
    // A call runs in this chat.
    property bool callActive: false
    signal call

    implicitHeight: bar.height + 8

    component HeaderButton: AbstractButton {
        id: button

        required property string tooltip

        implicitWidth: 38
        implicitHeight: 38
        hoverEnabled: true
        ToolTip.visible: button.hovered
        ToolTip.text: button.tooltip
        background: Rectangle {
            radius: width / 2
            color: AppTheme.headerFill
            border.width: 1
            border.color: AppTheme.headerBorder
        }
    }

    // The radio button's face: the artwork or the radio icon, under the play, pause or loading
    // mark.
    component RadioFace: Item {
        id: face

        required property bool spinner
        required property string mark

        RoundImage {
            id: art

            objectName: "radioArt"
            anchors.fill: parent
            anchors.margins: 1
            source: RadioNotifier.artUrl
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
                running: face.spinner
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

    ChatTopHeaderContent {
        id: look

        isPlaying: RadioNotifier.isPlaying
        isLoading: RadioNotifier.isLoading
        callActive: header.callActive
    }

    RowLayout {
        id: bar

        anchors.top: parent.top
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 10
        spacing: 8

        HeaderButton {
            objectName: "headerBack"
            visible: header.showBack
            tooltip: "Zurück"
            contentItem: MdIcon {
                glyph: AppIcons.arrowLeft
                iconColor: AppTheme.text
                size: 20
            }
            onClicked: header.back()
        }

        Rectangle {
            objectName: "headerPill"
            Layout.fillWidth: true
            Layout.preferredHeight: 38
            radius: height / 2
            color: AppTheme.headerFill
            border.width: 1
            border.color: AppTheme.headerBorder

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 5
                anchors.rightMargin: 10
                spacing: 8

                ChatAvatar {
                    avatarUrl: header.avatarUrl
                    name: header.title
                    chatType: header.chatType
                    radius: 14
                }

                Text {
                    objectName: "headerTitle"
                    Layout.fillWidth: true
                    text: header.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                    font.bold: true
                }

                MdIcon {
                    objectName: "headerChevron"
                    glyph: AppIcons.chevronRight
                    iconColor: AppTheme.mutedText
                    size: 20
                }
            }

            MouseArea {
                anchors.fill: parent
                enabled: header.titleTappable
                cursorShape: Qt.PointingHandCursor
                onClicked: header.titleTap()
            }
        }

        HeaderButton {
            objectName: "headerRadio"
            visible: header.showRadio
            tooltip: look.radioTooltip
            contentItem: RadioFace {
                spinner: look.radioSpinner
                mark: look.radioMark
            }
            onClicked: RadioNotifier.toggle()
        }

        HeaderButton {
            objectName: "headerCall"
            visible: header.showCall
            tooltip: "Sprachanruf"
            contentItem: MdIcon {
                objectName: "callIcon"
                glyph: look.callIcon
                iconColor: look.callIconColor
                size: 20
            }
            onClicked: header.call()
        }
    }
}
