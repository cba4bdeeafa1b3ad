import QtQuick
import QtQuick.Controls
import Lumtra

// The provider sign-in page.
Rectangle {
    id: screen

    required property OAuthLoginScreenState state

    objectName: "OAuthLoginScreen"
    color: AppTheme.pageBackground

    ToolButton {
        x: 8
        y: 8
        visible: screen.state.canGoBack
        contentItem: MdIcon {
            glyph: AppIcons.arrowLeft
            iconColor: AppTheme.text
        }
        onClicked: screen.state.back()
    }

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
                glyph: AppIcons.message
                iconColor: AppTheme.primary
                size: 34
            }
        }

        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Anmelden"
            font: AppTheme.headlineMedium
            color: AppTheme.headlineMediumColor
        }

        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Melde dich an, um am Chat teilzunehmen."
            font: AppTheme.bodyMedium
            color: AppTheme.mutedText
        }

        Rectangle {
            objectName: "oauthError"
            width: parent.width
            height: errorRow.implicitHeight + 24
            visible: screen.state.errorText !== ""
            radius: 10
            color: AppTheme.errorTint
            border.color: AppTheme.error

            Row {
                id: errorRow

                x: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                MdIcon {
                    glyph: AppIcons.alertCircle
                    iconColor: AppTheme.error
                    size: 20
                }

                Label {
                    objectName: "oauthErrorText"
                    width: errorRow.parent.width - 52
                    anchors.verticalCenter: parent.verticalCenter
                    wrapMode: Text.Wrap
                    text: screen.state.errorText
                    color: AppTheme.error
                    font: AppTheme.bodyMedium
                }
            }
        }

        OAuthButton {
            objectName: "googleButton"
            label: "Mit Google anmelden"
            mark: Component {
                GoogleLogo {}
            }
            running: screen.state.runningProvider === "google"
            enabled: !screen.state.busy
            onClicked: screen.state.signInWithGoogle()
        }

        OAuthButton {
            objectName: "githubButton"
            label: "Mit GitHub anmelden"
            glyph: AppIcons.codeTags
            running: screen.state.runningProvider === "github"
            enabled: !screen.state.busy
            onClicked: screen.state.signInWithGitHub()
        }

        OAuthButton {
            objectName: "appleButton"
            label: "Mit Apple anmelden"
            glyph: AppIcons.apple
            running: screen.state.runningProvider === "apple"
            enabled: !screen.state.busy
            onClicked: screen.state.signInWithApple()
        }

        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Mit der Anmeldung stimmst du unseren\nNutzungsbedingungen und der Datenschutzerklärung zu."
            font: AppTheme.bodySmall
            color: AppTheme.mutedText
        }
    }

    PageDialog {
        id: emailDialog

        objectName: "emailDialog"
        wanted: screen.state.emailDialogOpen
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        title: "E-Mail bestätigen"
        onClosed: screen.state.dismissEmailDialog()

        contentItem: TextField {
            objectName: "emailField"
            placeholderText: "Deine E-Mail-Adresse"
            inputMethodHints: Qt.ImhEmailCharactersOnly
        }

        footer: DialogButtonBox {
            Button {
                text: "Abbrechen"
                flat: true
                onClicked: screen.state.dismissEmailDialog()
            }
            Button {
                objectName: "emailConfirmButton"
                text: "Bestätigen"
                highlighted: true
                onClicked: screen.state.confirmEmail((emailDialog.contentItem as TextField).text)
            }
        }
    }
}
