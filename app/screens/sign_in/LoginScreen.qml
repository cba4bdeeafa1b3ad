import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumtra

// The moderators' password sign-in.
Rectangle {
    id: screen

    required property LoginScreenState state

    objectName: "LoginScreen"
    color: AppTheme.pageBackground

    Rectangle {
        id: bar

        width: parent.width
        height: 56
        color: AppTheme.appBarBackground

        ToolButton {
            anchors.verticalCenter: parent.verticalCenter
            x: 4
            visible: screen.state.canGoBack
            contentItem: MdIcon {
                glyph: AppIcons.arrowLeft
                iconColor: AppTheme.text
            }
            onClicked: screen.state.back()
        }

        Label {
            x: screen.state.canGoBack ? 56 : 16
            anchors.verticalCenter: parent.verticalCenter
            text: "LOGIN"
            font: AppTheme.appBarTitleFont
            color: AppTheme.appBarTitleColor
        }
    }

    Column {
        width: Math.min(400, screen.width - 48)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: bar.bottom
        anchors.topMargin: 48
        spacing: 16

        Label {
            text: "Moderator Login"
            font: AppTheme.headlineMedium
            color: AppTheme.headlineMediumColor
        }

        Label {
            text: "Nur für Moderatoren & Admins"
            font: AppTheme.bodyMedium
            color: AppTheme.mutedText
        }

        TextField {
            objectName: "usernameField"
            width: parent.width
            placeholderText: "Benutzername"
            leftPadding: 44
            text: screen.state.username
            onTextEdited: screen.state.username = text

            MdIcon {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                glyph: AppIcons.account
                size: 20
            }
        }

        TextField {
            objectName: "passwordField"
            width: parent.width
            placeholderText: "Passwort"
            leftPadding: 44
            rightPadding: 48
            echoMode: screen.state.passwordHidden ? TextInput.Password : TextInput.Normal
            text: screen.state.password
            onTextEdited: screen.state.password = text
            onAccepted: screen.state.login()

            MdIcon {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                glyph: AppIcons.lock
                size: 20
            }

            ToolButton {
                objectName: "passwordToggle"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                contentItem: MdIcon {
                    glyph: screen.state.passwordHidden ? AppIcons.eye : AppIcons.eyeOff
                    size: 20
                }
                onClicked: screen.state.togglePasswordHidden()
            }
        }

        Label {
            objectName: "loginError"
            width: parent.width
            visible: text !== ""
            wrapMode: Text.Wrap
            text: screen.state.errorText
            color: AppTheme.error
            font: AppTheme.bodyMedium
        }

        Button {
            objectName: "loginButton"
            width: parent.width
            height: 48
            highlighted: true
            enabled: !screen.state.loading
            text: screen.state.loading ? "" : "Einloggen"
            onClicked: screen.state.login()

            BusyIndicator {
                anchors.centerIn: parent
                width: 24
                height: 24
                visible: screen.state.loading
                running: visible
                Material.accent: AppTheme.buttonText
            }
        }
    }
}
