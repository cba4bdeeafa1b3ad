import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumtra

// The song-request box: the form, or once sent the confirmation.
Rectangle {
    id: screen

    required property WunschboxScreenState state

    objectName: "WunschboxScreen"
    color: AppTheme.pageBackground

    // A text input with its icon at the start.
    component IconField: TextField {
        id: field

        required property string glyph

        Layout.fillWidth: true
        leftPadding: 44
        font.family: AppTheme.fontFamily

        MdIcon {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            glyph: field.glyph
            size: 20
        }
    }

    PageTitleBar {
        id: titleBar

        width: parent.width
        title: "WUNSCHBOX"
        showRefresh: false
        onBack: screen.state.back()
    }

    Flickable {
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: (screen.state.sent ? confirmation.implicitHeight : form.implicitHeight) + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: form

            objectName: "wunschForm"
            visible: !screen.state.sent
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 14

            Text {
                text: "Song wünschen"
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 22
                font.bold: true
            }

            Text {
                text: "Schick uns deinen Musikwunsch!"
                color: AppTheme.secondaryText
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
            }

            IconField {
                objectName: "artistField"
                glyph: AppIcons.account
                placeholderText: "Interpret / Band *"
                text: screen.state.artist
                onTextEdited: screen.state.artist = text
            }

            IconField {
                objectName: "titleField"
                glyph: AppIcons.musicNote
                placeholderText: "Songtitel *"
                text: screen.state.title
                onTextEdited: screen.state.title = text
            }

            ScrollView {
                Layout.fillWidth: true
                // Up to three lines, then it scrolls.
                Layout.preferredHeight: Math.min(messageField.implicitHeight,
                                                 messageField.topPadding + messageField.bottomPadding
                                                 + 3 * lineMetrics.lineSpacing)

                TextArea {
                    id: messageField

                    objectName: "messageField"
                    leftPadding: 44
                    wrapMode: TextEdit.Wrap
                    placeholderText: "Nachricht (optional)"
                    font.family: AppTheme.fontFamily
                    text: screen.state.message
                    onTextChanged: screen.state.message = text

                    MdIcon {
                        x: 12
                        y: messageField.topPadding
                        glyph: AppIcons.messageText
                        size: 20
                    }
                }
            }

            FontMetrics {
                id: lineMetrics

                font: messageField.font
            }

            Text {
                objectName: "wunschError"
                Layout.fillWidth: true
                visible: screen.state.error !== ""
                text: screen.state.error
                wrapMode: Text.Wrap
                color: AppTheme.destructive
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
            }

            Button {
                objectName: "sendButton"
                Layout.fillWidth: true
                enabled: !screen.state.sending
                text: screen.state.sending ? "" : "Wunsch abschicken"
                Material.background: AppTheme.primary
                Material.foreground: AppTheme.onPrimary
                onClicked: screen.state.send()

                BusyIndicator {
                    objectName: "sendSpinner"
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    visible: screen.state.sending
                    running: visible
                    Material.accent: AppTheme.onPrimary
                }
            }
        }

        ColumnLayout {
            id: confirmation

            objectName: "confirmation"
            visible: screen.state.sent
            x: 24
            y: 48
            width: parent.width - 48
            spacing: 14

            MdIcon {
                Layout.alignment: Qt.AlignHCenter
                glyph: AppIcons.checkCircle
                iconColor: AppTheme.primary
                size: 80
            }

            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Wunsch abgeschickt!"
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 22
                font.bold: true
            }

            Text {
                objectName: "confirmationLine"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: screen.state.confirmation
                color: AppTheme.mutedText
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
            }

            Button {
                objectName: "againButton"
                Layout.alignment: Qt.AlignHCenter
                text: "Weiteren Wunsch senden"
                onClicked: screen.state.startOver()
            }
        }
    }
}
