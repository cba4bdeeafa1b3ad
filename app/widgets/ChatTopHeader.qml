import QtQuick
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
                    textFormat: Text.PlainText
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

        HeaderRadioButton {
            objectName: "headerRadio"
            visible: header.showRadio
        }

        HeaderCallButton {
            objectName: "headerCall"
            visible: header.showCall
            callActive: header.callActive
            onClicked: header.call()
        }
    }
}
