pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Lumtra

// The page of one venue: header, then its picture, name, address and event count, the maps link
// where the map cannot show it, its description and events.
Rectangle {
    id: screen

    required property LocationDetailScreenState state

    readonly property int pictureSize: 88

    objectName: "LocationDetailScreen"
    color: AppTheme.pageBackground

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ChatTopHeader {
            Layout.fillWidth: true
            showBack: true
            title: screen.state.name
            avatarUrl: screen.state.imageAddress !== "" ? screen.state.imageAddress : undefined
            chatType: "event"
            onBack: screen.state.back()
        }

        // Only with both coordinates: a one-item repeater, as a loader cannot build it here.
        Repeater {
            model: screen.state.ready && screen.state.map ? 1 : 0

            LocationMap {
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                bridge: screen.state.map
                onNavigate: screen.state.navigate()
            }
        }

        Flickable {
            objectName: "locationPage"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: screen.state.ready
            clip: true
            contentHeight: page.implicitHeight + 32

            ColumnLayout {
                id: page

                x: 16
                y: 16
                width: parent.width - 32
                spacing: 10

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 14

                    Item {
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: screen.pictureSize
                        Layout.preferredHeight: screen.pictureSize

                        // Stands in without a picture, while it loads and when it fails.
                        Rectangle {
                            objectName: "locationPlaceholder"
                            anchors.fill: parent
                            radius: 12
                            color: AppTheme.field
                            visible: picture.status !== RoundImage.Ready

                            MdIcon {
                                anchors.centerIn: parent
                                glyph: AppIcons.mapMarker
                                iconColor: AppTheme.primary
                                size: 36
                            }
                        }

                        RoundImage {
                            id: picture

                            objectName: "locationPicture"
                            anchors.fill: parent
                            cornerRadius: 12
                            source: screen.state.imageAddress
                            sourceSize: Qt.size(2 * screen.pictureSize, 2 * screen.pictureSize)
                            visible: status === RoundImage.Ready
                        }
                    }

                    // A positioner, not a layout: the wrapped address sets its height.
                    Column {
                        Layout.alignment: Qt.AlignTop
                        Layout.fillWidth: true
                        spacing: 6

                        Text {
                            objectName: "locationName"
                            width: parent.width
                            text: screen.state.name
                            wrapMode: Text.Wrap
                            color: AppTheme.text
                            font: AppTheme.titleLarge
                        }

                        RowLayout {
                            width: parent.width
                            visible: screen.state.address !== ""
                            spacing: 6

                            MdIcon {
                                Layout.alignment: Qt.AlignTop
                                glyph: AppIcons.mapMarker
                                iconColor: AppTheme.primary
                                size: 16
                            }

                            Text {
                                objectName: "locationAddress"
                                Layout.fillWidth: true
                                text: screen.state.address
                                wrapMode: Text.Wrap
                                color: AppTheme.secondaryText
                                font: AppTheme.bodyMedium
                            }
                        }

                        Row {
                            visible: screen.state.eventCountText !== ""
                            spacing: 6

                            MdIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                glyph: AppIcons.calendar
                                iconColor: AppTheme.mutedText
                                size: 16
                            }

                            Text {
                                objectName: "eventCount"
                                text: screen.state.eventCountText
                                color: AppTheme.mutedText
                                font: AppTheme.bodyMedium
                            }
                        }
                    }
                }

                OutlinedIconButton {
                    objectName: "mapsLink"
                    Layout.fillWidth: true
                    visible: screen.state.showMapsLink
                    text: "In Google Maps öffnen"
                    glyph: AppIcons.directions
                    onClicked: screen.state.openMapsLink()
                }

                DetailEventSections {
                    Layout.fillWidth: true
                    description: screen.state.description
                    upcoming: screen.state.upcoming
                    past: screen.state.past
                    onOpenEvent: event => screen.state.openEvent(event)
                }
            }
        }

        DetailPageStatus {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !screen.state.ready
            loading: screen.state.loading
            errorText: screen.state.errorText
        }
    }
}
