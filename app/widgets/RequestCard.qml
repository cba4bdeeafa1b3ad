pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumtra

// A ride, ticket or review card: the event tile of its event with the card's badge and, below,
// its lines and either its two answers or its status pill.
EventCard {
    id: card

    required property RequestCardState state

    objectName: "requestCard"
    event: card.state.event
    badge: card.state.badge
    onTap: card.state.tap()
    footer: Component {
        ColumnLayout {
            objectName: "requestFooter"
            Layout.fillWidth: true
            spacing: 0

            Label {
                objectName: "requestTitleLine"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: card.state.titleLine
                wrapMode: Text.Wrap
                color: AppTheme.text
                font.bold: true
            }

            Label {
                objectName: "requestDetailLine"
                Layout.fillWidth: true
                Layout.topMargin: 4
                visible: card.state.hasDetailLine
                textFormat: Text.PlainText
                text: card.state.detailLine
                wrapMode: Text.Wrap
                color: AppTheme.mutedText
                font: AppTheme.bodySmall
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                visible: card.state.showsButtons
                spacing: 8

                Button {
                    id: primaryButton

                    objectName: "requestPrimaryButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: card.state.primaryLabel
                    enabled: !card.state.busy
                    flat: true
                    Material.background: AppTheme.primaryTint
                    Material.foreground: AppTheme.primary
                    onClicked: card.state.pressPrimary()
                    contentItem: PlainButtonLabel {
                        control: primaryButton
                    }
                }

                Button {
                    id: secondaryButton

                    objectName: "requestSecondaryButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: card.state.secondaryLabel
                    enabled: !card.state.busy
                    flat: true
                    Material.foreground: AppTheme.text
                    background: Rectangle {
                        implicitHeight: 36
                        radius: AppTheme.buttonRadius
                        color: "transparent"
                        border.color: AppTheme.divider
                    }
                    onClicked: card.state.pressSecondary()
                    contentItem: PlainButtonLabel {
                        control: secondaryButton
                    }
                }
            }

            Rectangle {
                objectName: "requestPill"
                Layout.topMargin: 8
                visible: !card.state.showsButtons
                implicitWidth: pillLabel.implicitWidth + 16
                implicitHeight: pillLabel.implicitHeight + 6
                radius: height / 2
                color: AppTheme.field

                Label {
                    id: pillLabel

                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: card.state.pill
                    color: AppTheme.mutedText
                    font: AppTheme.bodySmall
                }
            }
        }
    }
}
