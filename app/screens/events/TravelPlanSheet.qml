pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumtra

// The travel plan wizard: one step at a time, "Zurück" and "Weiter", and the save on the last
// step. The state ends it; this view only closes when the state says so or the user dismisses it.
BottomSheet {
    id: sheet

    required property TravelPlanWizardState state

    objectName: "TravelPlanSheet"
    wanted: true
    stops: [0.5, 0.74, 0.95]
    startStop: 0.74
    sheetColor: AppTheme.pageBackground
    onClosed: sheet.state.close()

    Connections {
        target: sheet.state
        function onFinished() {
            sheet.close();
        }
    }

    // Compact rows: the eight modes fit the sheet's opening height in a 720 pixel window, above
    // the buttons.
    component ChoiceRow: RadioDelegate {
        Layout.fillWidth: true
        implicitHeight: 40
        font.family: AppTheme.fontFamily
        font.pixelSize: 15
    }

    ColumnLayout {
        x: 20
        width: parent.width - 40
        spacing: 12

        Text {
            text: "Anreise planen"
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 20
            font.bold: true
        }

        Text {
            objectName: "stepLine"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: sheet.state.stepLine
            wrapMode: Text.Wrap
            color: AppTheme.mutedText
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }

        // Step 0: the modes.
        ColumnLayout {
            Layout.fillWidth: true
            visible: sheet.state.stepKind === "mode"
            spacing: 0

            Repeater {
                model: sheet.state.modeChoices
                delegate: ChoiceRow {
                    required property var modelData

                    objectName: "mode_" + modelData.mode
                    text: modelData.text
                    checked: sheet.state.transportMode === modelData.mode
                    onClicked: sheet.state.chooseMode(modelData.mode)
                }
            }
        }

        // Seats, sleeping places or a couch offered?
        ColumnLayout {
            Layout.fillWidth: true
            visible: sheet.state.stepKind === "offer"
            spacing: 0

            ChoiceRow {
                objectName: "offerYes"
                text: sheet.state.offerYesText
                checked: sheet.state.offerAnswer
                onClicked: sheet.state.answerOffer(true)
            }
            ChoiceRow {
                objectName: "offerNo"
                text: "Nein"
                checked: !sheet.state.offerAnswer
                onClicked: sheet.state.answerOffer(false)
            }
        }

        // How many.
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            visible: sheet.state.stepKind === "counter"
            spacing: 24

            RoundButton {
                objectName: "counterMinus"
                enabled: sheet.state.counterValue > 1
                text: AppIcons.minus
                font.family: AppIcons.family
                font.pixelSize: 22
                onClicked: sheet.state.changeCounter(-1)
            }
            Text {
                objectName: "counterValue"
                textFormat: Text.PlainText
                text: sheet.state.counterValue
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 36
                font.bold: true
            }
            RoundButton {
                objectName: "counterPlus"
                enabled: sheet.state.counterValue < sheet.state.counterMaximum
                text: AppIcons.plus
                font.family: AppIcons.family
                font.pixelSize: 22
                onClicked: sheet.state.changeCounter(1)
            }
        }

        // The start point and its preview.
        ColumnLayout {
            Layout.fillWidth: true
            visible: sheet.state.stepKind === "start"
            spacing: 8

            TextArea {
                id: startField

                objectName: "startField"
                Layout.fillWidth: true
                // Two lines at most.
                Layout.maximumHeight: startField.topPadding + startField.bottomPadding + 2 * fontMetrics.lineSpacing + 4
                leftPadding: 44
                wrapMode: TextEdit.Wrap
                font.family: AppTheme.fontFamily
                text: sheet.state.startText
                onTextChanged: sheet.state.startText = startField.text

                PlainPlaceholder {
                    x: startField.leftPadding
                    y: startField.topPadding
                    width: startField.width - startField.leftPadding - startField.rightPadding
                    visible: startField.length === 0 && startField.preeditText === ""
                    text: sheet.state.startLabel
                    font: startField.font
                }

                FontMetrics {
                    id: fontMetrics

                    font: startField.font
                }

                MdIcon {
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: sheet.state.startIcon
                    size: 20
                }
            }

            ProgressBar {
                objectName: "geocodingBar"
                Layout.fillWidth: true
                visible: sheet.state.geocoding
                indeterminate: true
            }

            Text {
                objectName: "geoHint"
                visible: sheet.state.geoHint !== ""
                textFormat: Text.PlainText
                text: sheet.state.geoHint
                color: AppTheme.warning
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }

            Rectangle {
                objectName: "previewBox"
                Layout.fillWidth: true
                Layout.preferredHeight: 170
                radius: 12
                color: "transparent"
                border.width: 1
                border.color: AppTheme.divider

                // Only with a point: a one-item repeater, as a loader cannot build it here.
                Repeater {
                    model: sheet.state.previewMap ? 1 : 0

                    Item {
                        objectName: "previewMap"
                        anchors.fill: parent
                        anchors.margins: 1

                        MapView {
                            anchors.fill: parent
                            bridge: sheet.state.previewMap
                        }

                        // Over the map's centre; a Text lets every pointer event through.
                        MdIcon {
                            anchors.centerIn: parent
                            glyph: AppIcons.mapMarker
                            size: 34
                            iconColor: AppTheme.primary
                        }
                    }
                }

                Text {
                    anchors.centerIn: parent
                    visible: !sheet.state.hasPreview
                    text: "Marker erscheint hier beim Tippen"
                    color: AppTheme.mutedText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                }
            }
        }

        // The travel day.
        RowLayout {
            Layout.fillWidth: true
            visible: sheet.state.stepKind === "day"
            spacing: 12

            MdIcon {
                glyph: AppIcons.calendar
                iconColor: AppTheme.primary
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Text {
                    text: "Anreise-Tag"
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                    font.bold: true
                }
                Text {
                    objectName: "travelDayText"
                    textFormat: Text.PlainText
                    text: sheet.state.travelDayText
                    color: AppTheme.secondaryText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                }
            }
            RoundButton {
                objectName: "dayEarlier"
                text: AppIcons.minus
                font.family: AppIcons.family
                onClicked: sheet.state.moveTravelDay(-1)
            }
            RoundButton {
                objectName: "dayLater"
                text: AppIcons.plus
                font.family: AppIcons.family
                onClicked: sheet.state.moveTravelDay(1)
            }
        }
    }

    // Below the scrolling steps: in reach however low the window.
    footer: RowLayout {
        x: 20
        width: sheet.width - 40
        height: implicitHeight + 24
        spacing: 12

        Button {
            objectName: "backButton"
            visible: sheet.state.step > 0
            text: "Zurück"
            flat: true
            contentItem: RowLayout {
                spacing: 4

                MdIcon {
                    glyph: AppIcons.chevronLeft
                    size: 18
                    iconColor: AppTheme.text
                }
                Text {
                    text: "Zurück"
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                }
            }
            onClicked: sheet.state.back()
        }
        Item {
            Layout.fillWidth: true
        }
        Button {
            id: mainButton

            objectName: "mainButton"
            text: sheet.state.mainButtonText
            Material.background: AppTheme.primary
            Material.foreground: AppTheme.onPrimary
            contentItem: RowLayout {
                spacing: 6

                Text {
                    textFormat: Text.PlainText
                    text: mainButton.text
                    color: AppTheme.onPrimary
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    font.bold: true
                }
                MdIcon {
                    glyph: sheet.state.lastStep ? AppIcons.check : AppIcons.arrowRight
                    size: 18
                    iconColor: AppTheme.onPrimary
                }
            }
            onClicked: sheet.state.next()
        }
    }
}
