import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumtra

// Where a new member chooses the name shown in the chat.
Rectangle {
    id: screen

    required property PseudonymScreenState state

    objectName: "PseudonymScreen"
    color: AppTheme.pageBackground

    Column {
        width: Math.min(400, screen.width - 48)
        anchors.centerIn: parent
        spacing: 16

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72
            height: 72
            radius: 36
            color: AppTheme.primaryTint

            MdIcon {
                anchors.centerIn: parent
                glyph: AppIcons.account
                iconColor: AppTheme.primary
                size: 34
            }
        }

        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Wähle dein Pseudonym"
            font: AppTheme.headlineMedium
            color: AppTheme.headlineMediumColor
        }

        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Dein Pseudonym ist dein Name im Chat.\nEr muss nicht deinem echten Namen entsprechen."
            font: AppTheme.bodyMedium
            color: AppTheme.mutedText
        }

        TextField {
            id: field

            objectName: "pseudonymField"
            width: parent.width
            placeholderText: "z.B. Nachtfalke, BierBaron …"
            maximumLength: screen.state.maxLength
            text: screen.state.text
            enabled: !screen.state.busy
            onTextEdited: screen.state.text = text
            onAccepted: screen.state.submit()
            background: Rectangle {
                radius: 10
                color: AppTheme.fieldFill
            }
        }

        Label {
            objectName: "pseudonymError"
            width: parent.width
            visible: text !== ""
            wrapMode: Text.Wrap
            text: screen.state.errorText
            color: AppTheme.error
            font: AppTheme.bodyMedium
        }

        Button {
            objectName: "pseudonymButton"
            width: parent.width
            height: 48
            highlighted: true
            enabled: !screen.state.busy
            text: screen.state.busy ? "" : "Weiter"
            onClicked: screen.state.submit()

            BusyIndicator {
                anchors.centerIn: parent
                width: 24
                height: 24
                visible: screen.state.busy
                running: visible
                Material.accent: AppTheme.buttonText
            }
        }
    }
}
