pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumtra

// The event tile: flyer and attendee count on the left, date, title, venue or bands and the
// badge on the right, an optional footer below, and a red corner on events the user attends.
// The whole card takes the tap.
Rectangle {
    id: card

    // An Event record.
    required property var event
    // A red pill under the texts; empty: none.
    property string badge: ""
    // Shown under the row; its root sets Layout.fillWidth to span the card.
    property Component footer: null
    // The smaller layout with the band names instead of venue and band chips.
    property bool compact: false
    property int bandMaxLines: 3
    // A small pill beside the date; empty: none.
    property string tag: ""

    readonly property int flyerSize: compact ? 64 : 80
    // The event whose attendee count this card asked for.
    property string countedId: ""

    signal tap

    implicitWidth: 320
    implicitHeight: column.implicitHeight + 2 * column.anchors.margins
    color: AppTheme.cardColor
    border.color: AppTheme.cardBorder
    border.width: AppTheme.cardBorderWidth
    radius: AppTheme.cardRadius
    clip: true

    // Once when the card is made, and again for another event.
    function askCount() {
        if (card.countedId === card.event.id)
            return;
        card.countedId = card.event.id;
        EventRsvpCounts.load(card.countedId);
    }

    onEventChanged: askCount()
    Component.onCompleted: askCount()

    EventCardContent {
        id: content

        event: card.event
        attendedIds: RsvpNotifier.eventIds
    }

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: card.compact ? 8 : 10
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: card.compact ? 10 : 12

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                spacing: 4

                Item {
                    Layout.preferredWidth: card.flyerSize
                    Layout.preferredHeight: card.flyerSize

                    // Stands in without a flyer, while it loads and when it fails.
                    Rectangle {
                        objectName: "flyerPlaceholder"
                        anchors.fill: parent
                        radius: 6
                        color: AppTheme.field
                        visible: flyer.status !== Image.Ready

                        MdIcon {
                            anchors.centerIn: parent
                            glyph: AppIcons.calendar
                            iconColor: AppTheme.primary
                            size: card.flyerSize / 2.5
                        }
                    }

                    Image {
                        id: flyer

                        // Handled once per card, so a failing address is not fetched again and again.
                        property bool failed: false

                        objectName: "flyer"
                        anchors.fill: parent
                        source: failed ? "" : content.flyerAddress
                        sourceSize.width: 2 * card.flyerSize
                        sourceSize.height: 2 * card.flyerSize
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        visible: status === Image.Ready
                        onStatusChanged: {
                            if (status !== Image.Error || failed)
                                return;
                            // Qt keeps the transfer's reason to its own log line.
                            content.reportFlyerFailure("Image.Error");
                            failed = true;
                        }
                    }
                }

                // The attendee count; 0 until the server answers.
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 3

                    MdIcon {
                        glyph: AppIcons.accountMultiple
                        size: 14
                    }

                    Label {
                        objectName: "attendeeCount"
                        textFormat: Text.PlainText
                        text: EventRsvpCounts.counts[card.event.id] ?? 0
                        color: AppTheme.mutedText
                        font: AppTheme.bodySmall
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4

                RowLayout {
                    spacing: 6
                    visible: content.dateText !== "" || card.tag !== ""

                    Label {
                        objectName: "eventDate"
                        textFormat: Text.PlainText
                        text: content.dateText
                        visible: text !== ""
                        color: AppTheme.primary
                        font: AppTheme.bodySmall
                    }

                    Rectangle {
                        objectName: "eventTag"
                        visible: card.tag !== ""
                        implicitWidth: tagLabel.implicitWidth + 12
                        implicitHeight: tagLabel.implicitHeight + 4
                        radius: height / 2
                        color: AppTheme.primary

                        Label {
                            id: tagLabel

                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: card.tag
                            color: AppTheme.onPrimary
                            font.pixelSize: 10
                            font.bold: true
                        }
                    }
                }

                Label {
                    objectName: "eventTitle"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: card.event.title
                    wrapMode: Text.Wrap
                    maximumLineCount: card.compact ? 2 : 4
                    elide: Text.ElideRight
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: card.compact ? 14 : 15
                    font.bold: true
                }

                Label {
                    objectName: "eventBandLine"
                    Layout.fillWidth: true
                    visible: card.compact && text !== ""
                    textFormat: Text.PlainText
                    text: content.bandLine
                    wrapMode: Text.Wrap
                    maximumLineCount: card.bandMaxLines
                    elide: Text.ElideRight
                    color: AppTheme.mutedText
                    font: AppTheme.bodySmall
                }

                RowLayout {
                    objectName: "eventLocation"
                    Layout.fillWidth: true
                    visible: !card.compact && content.showLocation
                    spacing: 2

                    MdIcon {
                        glyph: AppIcons.mapMarker
                        size: 14
                    }

                    Label {
                        objectName: "eventLocationText"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: content.locationLine
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: AppTheme.mutedText
                        font: AppTheme.bodySmall
                    }
                }

                Flow {
                    Layout.fillWidth: true
                    visible: !card.compact && content.bandNames.length > 0
                    spacing: 4

                    Repeater {
                        model: card.compact ? [] : content.bandNames

                        delegate: Rectangle {
                            id: chip

                            required property string modelData

                            objectName: "eventBandChip"
                            implicitWidth: chipLabel.implicitWidth + 12
                            implicitHeight: chipLabel.implicitHeight + 6
                            radius: AppTheme.chipRadius
                            color: AppTheme.chipBackground

                            Label {
                                id: chipLabel

                                anchors.centerIn: parent
                                textFormat: Text.PlainText
                                text: chip.modelData
                                color: AppTheme.chipLabel
                                font: AppTheme.bodySmall
                            }
                        }
                    }
                }

                Rectangle {
                    objectName: "eventBadge"
                    visible: card.badge !== ""
                    implicitWidth: badgeLabel.implicitWidth + 16
                    implicitHeight: badgeLabel.implicitHeight + 6
                    radius: height / 2
                    color: AppTheme.primary

                    Label {
                        id: badgeLabel

                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: card.badge
                        color: AppTheme.onPrimary
                        font: AppTheme.bodySmall
                    }
                }
            }
        }

        // A repeater of one, not a Loader: this Qt's Loader cannot make a component bound to the
        // file that declares it. The footer fills the card's width itself.
        Repeater {
            model: card.footer ? 1 : 0
            delegate: card.footer
        }
    }

    TapHandler {
        onTapped: card.tap()
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    // The attended mark: a red triangle in the top-right corner with a white check. Takes no taps.
    Item {
        objectName: "attendingCorner"
        anchors.top: parent.top
        anchors.right: parent.right
        width: 28
        height: 28
        visible: content.attending
        enabled: false

        // A square turned on its point, centred on the corner, cut to the triangle below it.
        Item {
            anchors.fill: parent
            clip: true

            Rectangle {
                width: parent.width * Math.SQRT2
                height: width
                x: parent.width - width / 2
                y: -height / 2
                rotation: 45
                color: AppTheme.primary
            }
        }

        MdIcon {
            x: 14
            y: 1
            glyph: AppIcons.check
            iconColor: AppTheme.onPrimary
            size: 13
        }
    }
}
