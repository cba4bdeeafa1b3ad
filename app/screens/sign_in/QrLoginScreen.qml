pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumtra

// The sign-in page: a code as a QR code for the phone app, its countdown and how it works.
Rectangle {
    id: screen

    required property QrLoginScreenState state

    objectName: "QrLoginScreen"
    color: AppTheme.pageBackground

    Flickable {
        anchors.fill: parent
        contentHeight: Math.max(column.implicitHeight + 48, height)
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column

            width: Math.min(420, screen.width - 48)
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(24, (parent.height - implicitHeight) / 2)
            spacing: 16

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 72
                height: 72
                radius: 36
                color: AppTheme.primaryTint

                MdIcon {
                    anchors.centerIn: parent
                    glyph: AppIcons.qrcodeScan
                    iconColor: AppTheme.primary
                    size: 36
                }
            }

            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Mit Telefon anmelden"
                font: AppTheme.headlineMedium
                color: AppTheme.headlineMediumColor
            }

            Label {
                objectName: "qrSubtitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: screen.state.subtitle
                font: AppTheme.bodyMedium
                color: AppTheme.mutedText
            }

            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 260
                height: screen.state.errorText !== "" ? errorColumn.implicitHeight : 260

                BusyIndicator {
                    anchors.centerIn: parent
                    width: 48
                    height: 48
                    visible: screen.state.loading
                    running: visible
                }

                Column {
                    id: errorColumn

                    objectName: "qrError"
                    width: parent.width
                    visible: !screen.state.loading && screen.state.errorText !== ""
                    spacing: 8

                    Label {
                        objectName: "qrErrorText"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: screen.state.errorText
                        color: AppTheme.error
                        font: AppTheme.bodyMedium
                    }

                    Button {
                        objectName: "qrRetryButton"
                        anchors.horizontalCenter: parent.horizontalCenter
                        flat: true
                        text: "Erneut versuchen"
                        onClicked: screen.state.retry()
                    }
                }

                Item {
                    id: card

                    anchors.centerIn: parent
                    width: 232
                    height: 232
                    visible: screen.state.qrText !== ""
                    opacity: screen.state.scanning ? 0.4 : 1

                    Behavior on opacity {
                        NumberAnimation {
                            duration: 300
                        }
                    }

                    // The red glow: soft rings around the card, stronger while a phone confirms.
                    Repeater {
                        model: 3
                        delegate: Rectangle {
                            required property int index

                            anchors.centerIn: parent
                            width: card.width + (index + 1) * 8
                            height: width
                            radius: 16 + (index + 1) * 4
                            color: "transparent"
                            border.width: 4
                            border.color: Qt.alpha(AppTheme.primaryTint, (screen.state.scanning ? 0.3 : 0.15) / (index + 1))
                        }
                    }

                    Rectangle {
                        anchors.fill: parent
                        radius: 16
                        color: AppTheme.qrCardBackground
                    }

                    QrCodeItem {
                        objectName: "qrCode"
                        anchors.centerIn: parent
                        width: 200
                        height: 200
                        text: screen.state.qrText
                    }
                }
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                visible: screen.state.scanning

                BusyIndicator {
                    width: 20
                    height: 20
                    running: parent.visible
                }

                Label {
                    objectName: "qrWaiting"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Warte auf Bestätigung …"
                    color: AppTheme.primary
                    font: AppTheme.bodyMedium
                }
            }

            QrExpiryBar {
                objectName: "qrExpiryBar"
                width: parent.width
                visible: bar !== null
                bar: screen.state.expiryBar
            }

            QrHowToHint {
                width: parent.width
                title: "So funktioniert es:"
                steps: ["Öffne die Lumtra-App auf deinem Telefon", "Gehe zu Einstellungen → QR-Login",
                    "Scanne diesen Code", "Bestätige die Anmeldung auf dem Telefon"]
            }
        }
    }
}
