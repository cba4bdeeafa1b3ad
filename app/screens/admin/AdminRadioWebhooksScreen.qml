pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumtra

// One Discord webhook address per station, each saved on its own.
Rectangle {
    id: screen

    required property AdminRadioWebhooksScreenState state

    objectName: "AdminRadioWebhooksScreen"
    color: AppTheme.pageBackground

    PageTitleBar {
        id: titleBar

        width: parent.width
        title: "RADIO-DISCORD URLS"
        onBack: screen.state.back()
        onRefresh: screen.state.load()
    }

    BusyIndicator {
        objectName: "loadingSpinner"
        anchors.centerIn: list
        visible: screen.state.loading
        running: visible
        Material.accent: AppTheme.primary
    }

    Flickable {
        id: list

        objectName: "webhookList"
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: !screen.state.loading
        clip: true
        contentHeight: content.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content

            x: 20
            y: 20
            width: list.width - 40
            spacing: 8

            Text {
                text: "Discord-Webhooks pro Radiosender"
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 18
                font.bold: true
            }

            Text {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: "Leeres Feld deaktiviert den Webhook für diesen Sender."
                color: AppTheme.secondaryText
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
            }

            Text {
                objectName: "infoNotice"
                Layout.fillWidth: true
                visible: screen.state.info !== ""
                wrapMode: Text.Wrap
                text: screen.state.info
                color: AppTheme.warning
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
            }

            Repeater {
                id: fieldRows

                objectName: "webhookFields"
                model: screen.state.fields

                delegate: ColumnLayout {
                    id: field

                    required property int index
                    required property string stationName
                    required property string address
                    required property bool saving

                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    spacing: 6

                    Text {
                        text: field.stationName
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                        font.bold: true
                    }

                    RowLayout {
                        spacing: 8

                        TextField {
                            objectName: "urlField"
                            Layout.fillWidth: true
                            placeholderText: "https://discord.com/api/webhooks/..."
                            font.family: AppTheme.fontFamily
                            text: field.address
                            onTextEdited: screen.state.setUrl(field.index, text)
                        }

                        ToolButton {
                            objectName: "saveButton"
                            visible: !field.saving
                            contentItem: MdIcon {
                                glyph: AppIcons.contentSave
                                iconColor: AppTheme.primary
                            }
                            ToolTip.visible: hovered
                            ToolTip.text: "Speichern"
                            onClicked: screen.state.save(field.index)
                        }

                        BusyIndicator {
                            objectName: "saveSpinner"
                            visible: field.saving
                            running: visible
                            implicitWidth: 32
                            implicitHeight: 32
                            Material.accent: AppTheme.primary
                        }
                    }
                }
            }
        }
    }
}
