pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumtra

// The events list of the left panel: the search field floating over one list of past events,
// upcoming events and bands. Near its top the list loads older events.
Item {
    id: screen

    required property EventsScreenState state
    // The row that stays put while rows arrive above it, and its distance from the list's top.
    property string anchorKey: ""
    property real anchorOffset: 0

    // The list's distance from its top, below the floating search field.
    function checkScroll() {
        screen.state.scrollCheck(list.contentY - list.originY + list.topMargin);
    }

    // Measured once every row is laid out: before that the rows seem to fit.
    function checkWhileRowsFit() {
        if (!list.visible)
            return;
        list.forceLayout();
        if (list.contentHeight + list.topMargin <= list.height)
            screen.checkScroll();
    }

    // Notes the first row under the search field that outlives the change (the hint does not).
    function noteAnchor() {
        if (screen.anchorKey !== "" || !list.visible)
            return;
        const top = list.indexAt(list.width / 2, list.contentY + list.topMargin + 1);
        for (let index = Math.max(top, 0); index < list.count; ++index) {
            const item = list.itemAtIndex(index);
            if (!item)
                return;
            if (item.kind !== "hint") {
                screen.anchorKey = item.key;
                screen.anchorOffset = item.y - list.contentY;
                return;
            }
        }
    }

    // Puts the noted row back where it was.
    function restoreAnchor() {
        const index = screen.state.rows.rowOfKey(screen.anchorKey);
        screen.anchorKey = "";
        if (index < 0)
            return;
        list.positionViewAtIndex(index, ListView.Beginning);
        const item = list.itemAtIndex(index);
        if (item)
            list.contentY = item.y - screen.anchorOffset;
    }

    objectName: "EventsScreen"
    clip: true

    Connections {
        target: screen.state

        function onSearchCleared() {
            searchField.clear();
        }
    }

    Connections {
        target: list.model

        function onRowsAboutToBeRemoved() {
            screen.noteAnchor();
        }

        function onRowsAboutToBeInserted() {
            screen.noteAnchor();
        }

        function onRowsInserted() {
            restoreLater.restart();
        }

        function onRowsRemoved() {
            restoreLater.restart();
        }
    }

    // The view takes a change of the rows in first; the noted row is put back after that.
    Timer {
        id: restoreLater

        interval: 0
        onTriggered: screen.restoreAnchor()
    }

    // Measures once the pending layout is done.
    Timer {
        id: fitCheckLater

        interval: 0
        onTriggered: screen.checkWhileRowsFit()
    }

    LoadingView {
        objectName: "eventsLoading"
        anchors.fill: parent
        anchors.topMargin: floating.height
        visible: screen.state.loading
    }

    Column {
        objectName: "eventsError"
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: 8
        visible: screen.state.failed

        MdIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: AppIcons.alertCircle
            size: 40
        }

        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Fehler beim Laden"
            color: AppTheme.text
        }

        Button {
            objectName: "eventsRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Nochmal versuchen"
            onClicked: screen.state.retry()
        }
    }

    ListView {
        id: list

        objectName: "eventRows"
        anchors.fill: parent
        visible: !screen.state.loading && !screen.state.failed
        topMargin: floating.height
        clip: true
        model: screen.state.rows
        // Scrollable also when the rows fit.
        boundsBehavior: Flickable.DragAndOvershootBounds
        // Only the user's scrolling: the list's own layout moves it too, at its top.
        onContentYChanged: {
            if (list.moving)
                screen.checkScroll();
        }
        onMovingChanged: {
            if (list.moving)
                screen.checkScroll();
        }
        // While the rows fit, no scroll comes: each layout checks instead.
        onContentHeightChanged: fitCheckLater.restart()
        onVisibleChanged: fitCheckLater.restart()

        // Each row shows the one part of its kind; a repeater of one makes it.
        delegate: Column {
            id: row

            required property int index
            required property string key
            required property string kind
            required property int count
            required property var event
            required property var band

            width: ListView.view.width

            Repeater {
                model: row.kind === "hint" ? 1 : 0

                delegate: Label {
                    objectName: "pastHint"
                    width: row.width
                    horizontalAlignment: Text.AlignHCenter
                    topPadding: 8
                    bottomPadding: 8
                    text: "↑ Scrollen für vergangene Events"
                    color: AppTheme.hintText
                    font: AppTheme.bodySmall
                }
            }

            Repeater {
                model: row.kind.endsWith("Header") ? 1 : 0

                delegate: RowLayout {
                    objectName: "sectionHeader"
                    width: row.width
                    spacing: 8

                    Label {
                        objectName: "sectionTitle"
                        Layout.leftMargin: 16
                        Layout.topMargin: 12
                        Layout.bottomMargin: 6
                        textFormat: Text.PlainText
                        text: row.kind === "pastHeader" ? "VERGANGENE EVENTS"
                            : row.kind === "eventsHeader" ? "EVENTS" : "BANDS"
                        color: AppTheme.mutedText
                        font: AppTheme.chipLabelFont
                    }

                    Rectangle {
                        Layout.topMargin: 6
                        implicitWidth: Math.max(implicitHeight, countLabel.implicitWidth + 12)
                        implicitHeight: countLabel.implicitHeight + 4
                        radius: height / 2
                        color: row.kind === "pastHeader" ? AppTheme.mutedText : AppTheme.primary

                        Label {
                            id: countLabel

                            objectName: "sectionCount"
                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: row.count
                            color: AppTheme.onPrimary
                            font: AppTheme.bodySmall
                        }
                    }

                    Item {
                        Layout.fillWidth: true
                    }
                }
            }

            Repeater {
                model: row.kind === "event" ? 1 : 0

                delegate: Item {
                    width: row.width
                    implicitHeight: eventCard.implicitHeight + 8

                    EventCard {
                        id: eventCard

                        objectName: "eventCard"
                        x: 8
                        y: 4
                        width: parent.width - 16
                        event: row.event
                        onTap: screen.state.openRow(row.index)
                    }
                }
            }

            Repeater {
                model: row.kind === "band" ? 1 : 0

                delegate: Item {
                    width: row.width
                    implicitHeight: bandCard.implicitHeight + 8

                    BandCard {
                        id: bandCard

                        objectName: "bandCard"
                        x: 8
                        y: 4
                        width: parent.width - 16
                        band: row.band
                        onTap: screen.state.openRow(row.index)
                    }
                }
            }

            Repeater {
                model: row.kind === "noEvents" ? 1 : 0

                delegate: Label {
                    objectName: "noEvents"
                    width: row.width
                    height: 160
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: "Keine Events gefunden."
                    color: AppTheme.mutedText
                }
            }

            Item {
                width: row.width
                height: 16
                visible: row.kind === "end"
            }
        }
    }

    // The search field floats over the top of the list.
    Item {
        id: floating

        width: parent.width
        height: searchField.height + 16

        SearchField {
            id: searchField

            objectName: "eventsSearchField"
            x: 8
            y: 8
            width: parent.width - 16
            placeholder: "Events & Bands suchen…"
            onEdited: text => screen.state.setSearchText(text)

            ToolButton {
                id: clearSearch

                objectName: "clearSearch"
                visible: screen.state.query !== ""
                text: AppIcons.close
                font.family: AppIcons.family
                font.pixelSize: 22
                onClicked: screen.state.clearSearch()
                contentItem: PlainButtonLabel {
                    control: clearSearch
                }
            }

            BusyIndicator {
                objectName: "pastSpinner"
                anchors.verticalCenter: parent.verticalCenter
                visible: screen.state.query === "" && screen.state.loadingPast
                width: 16
                height: 16
                running: visible
                Material.accent: AppTheme.primary
            }
        }
    }
}
