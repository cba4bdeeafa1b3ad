pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Lumtra

// The page of one band: header, then its name, genres, counts, web links, description and events.
Rectangle {
    id: screen

    required property BandDetailScreenState state

    objectName: "BandDetailScreen"
    color: AppTheme.pageBackground

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ChatTopHeader {
            Layout.fillWidth: true
            showBack: true
            title: screen.state.name
            avatarUrl: screen.state.imageAddress !== "" ? screen.state.imageAddress : undefined
            chatType: "direct"
            onBack: screen.state.back()
        }

        // Only while the band has places: a one-item repeater, as a loader cannot build it here.
        Repeater {
            model: screen.state.ready && screen.state.map ? 1 : 0

            BandLocationsMap {
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                bridge: screen.state.map
            }
        }

        Flickable {
            objectName: "bandPage"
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

                Text {
                    objectName: "bandName"
                    Layout.fillWidth: true
                    text: screen.state.name
                    wrapMode: Text.Wrap
                    color: AppTheme.text
                    font: AppTheme.headlineMedium
                }

                Flow {
                    Layout.fillWidth: true
                    visible: screen.state.genres.length > 0
                    spacing: 6

                    Repeater {
                        model: screen.state.genres

                        Rectangle {
                            required property string modelData

                            objectName: "genreChip"
                            implicitWidth: genre.implicitWidth + 16
                            implicitHeight: 24
                            radius: 12
                            color: AppTheme.chipBackground

                            Text {
                                id: genre

                                anchors.centerIn: parent
                                text: parent.modelData
                                color: AppTheme.chipLabel
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 12
                            }
                        }
                    }
                }

                RowLayout {
                    spacing: 6

                    MdIcon {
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

                    MdIcon {
                        Layout.leftMargin: 10
                        visible: screen.state.locationCountText !== ""
                        glyph: AppIcons.mapMarker
                        iconColor: AppTheme.mutedText
                        size: 16
                    }

                    Text {
                        objectName: "locationCount"
                        visible: text !== ""
                        text: screen.state.locationCountText
                        color: AppTheme.mutedText
                        font: AppTheme.bodyMedium
                    }
                }

                Flow {
                    objectName: "bandLinks"
                    Layout.fillWidth: true
                    visible: screen.state.links.length > 0
                    spacing: 8

                    Repeater {
                        model: screen.state.links

                        OutlinedIconButton {
                            required property var modelData
                            required property int index

                            objectName: "bandLink"
                            text: modelData.label
                            glyph: modelData.glyph
                            onClicked: screen.state.openLink(index)
                        }
                    }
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
