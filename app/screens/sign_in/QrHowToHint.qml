pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Lumtra

// How the phone confirms a sign-in, step by step.
Rectangle {
    id: hint

    required property string title
    required property var steps

    implicitHeight: content.implicitHeight + 32
    radius: 12
    color: AppTheme.surface
    border.color: AppTheme.cardBorder

    Column {
        id: content

        x: 16
        y: 16
        width: parent.width - 32
        spacing: 10

        Label {
            text: hint.title
            font: AppTheme.titleMedium
            color: AppTheme.titleMediumColor
        }

        Repeater {
            model: hint.steps
            delegate: Row {
                id: step

                required property int index
                required property string modelData

                width: content.width
                spacing: 10

                Rectangle {
                    width: 22
                    height: 22
                    radius: 11
                    color: AppTheme.primary

                    Label {
                        anchors.centerIn: parent
                        text: step.index + 1
                        color: AppTheme.onPrimary
                        font.pixelSize: 12
                        font.bold: true
                    }
                }

                Label {
                    width: step.width - 32
                    anchors.verticalCenter: parent.verticalCenter
                    wrapMode: Text.Wrap
                    text: step.modelData
                    color: AppTheme.secondaryText
                    font: AppTheme.bodyMedium
                }
            }
        }
    }
}
