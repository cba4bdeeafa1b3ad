pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Lumtra

// The lower half of the band and venue pages: the description under "INFO", then the upcoming
// and the past events as cards.
ColumnLayout {
    id: sections

    required property string description
    // Event records.
    required property var upcoming
    required property var past

    // A card was tapped.
    signal openEvent(var event)

    spacing: 10

    Component {
        id: card

        EventCard {
            required property var modelData

            objectName: "eventCard"
            Layout.fillWidth: true
            event: modelData
            onTap: sections.openEvent(modelData)
        }
    }

    SectionHeader {
        Layout.topMargin: 14
        visible: sections.description !== ""
        title: "INFO"
    }

    Text {
        objectName: "description"
        Layout.fillWidth: true
        visible: sections.description !== ""
        text: sections.description
        wrapMode: Text.Wrap
        color: AppTheme.text
        font: AppTheme.bodyMedium
    }

    SectionHeader {
        Layout.topMargin: 14
        visible: sections.upcoming.length > 0
        title: "KOMMENDE EVENTS"
    }

    Repeater {
        model: sections.upcoming
        delegate: card
    }

    SectionHeader {
        Layout.topMargin: 14
        visible: sections.past.length > 0
        title: "VERGANGENE EVENTS"
    }

    Repeater {
        model: sections.past
        delegate: card
    }
}
