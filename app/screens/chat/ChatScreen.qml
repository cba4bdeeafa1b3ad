pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumtra

// The conversation: the message list under the floating header, the pinned cards, the voice rail
// and the bottom panel. The list runs from the newest message at the bottom upwards and tells the
// state how far its oldest end is.
Rectangle {
    id: screen

    required property ChatScreenState state
    // The page's left edge in the window, read again whenever the window's layout may move it.
    readonly property real columnLeft: {
        screen.x;
        screen.width;
        screen.Window.width;
        return screen.mapToItem(null, 0, 0).x;
    }

    objectName: "ChatScreen"
    color: AppTheme.pageBackground
    // The page takes the keys as it opens, so Escape reaches it before anything inside has the
    // focus; the field passes Escape on.
    focus: true
    Keys.onEscapePressed: screen.state.desktopBack()
    Component.onCompleted: screen.forceActiveFocus()

    TapHandler {
        acceptedButtons: Qt.BackButton
        onTapped: screen.state.desktopBack()
    }

    component DayLabel: Item {
        id: dayLabel

        required property string label

        width: parent ? parent.width : 0
        height: dayPill.height + 12

        Rectangle {
            id: dayPill

            anchors.centerIn: parent
            width: dayText.implicitWidth + 20
            height: dayText.implicitHeight + 8
            radius: 12
            color: AppTheme.field

            Text {
                id: dayText

                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: dayLabel.label
                color: AppTheme.mutedText
                font.family: AppTheme.fontFamily
                font.pixelSize: 11
            }
        }
    }

    component DrinkPerson: Rectangle {
        id: person

        required property var modelData
        property bool named: false

        width: personRow.implicitWidth + 12
        height: personRow.implicitHeight + 6
        radius: height / 2
        color: AppTheme.field

        Row {
            id: personRow

            anchors.centerIn: parent
            spacing: 6

            ChatAvatar {
                anchors.verticalCenter: parent.verticalCenter
                avatarUrl: person.modelData.avatarUrl
                name: person.modelData.name
                chatType: "direct"
                radius: 9
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: person.named
                textFormat: Text.PlainText
                text: person.modelData.name
                color: AppTheme.mutedText
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: person.modelData.emojis
                font.pixelSize: 13
            }
        }
    }

    component TypingDots: Row {
        id: dots

        property real phase

        spacing: 4

        NumberAnimation on phase {
            from: 0
            to: 1
            duration: 900
            loops: Animation.Infinite
            running: dots.visible
        }

        Repeater {
            model: 3

            delegate: Rectangle {
                required property int index

                width: 6
                height: 6
                radius: 3
                color: AppTheme.mutedText
                opacity: {
                    const wave = 3 * dots.phase - index;
                    return Math.min(1, Math.max(0.2, wave - Math.floor(wave)));
                }
            }
        }
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: screen.state.timeline.loading
        running: visible
        Material.accent: AppTheme.primary
    }

    Item {
        id: page

        anchors.fill: parent
        visible: !screen.state.timeline.loading

        ListView {
            id: list

            // Whether the newest row is in full view: it stays so while the layers over the list
            // grow and shrink.
            property bool atNewest: true

            // The oldest end lies at the top: how far the view's top is from it.
            function reportDistance() {
                const distance = list.atYBeginning ? 0 : list.contentY - list.originY + list.topMargin;
                screen.state.timeline.setDistanceToOldest(Math.max(0, distance));
            }

            function showNewest() {
                list.atNewest = true;
                list.forceLayout();
                list.positionViewAtBeginning();
                // Laid out bottom to top, the view's beginning leaves the bottom margin out. The
                // newest row's own place says where the end is: the list's extent is a guess from
                // the rows it has laid out, far off after a jump from rows of other heights.
                if (list.contentHeight + list.topMargin + list.bottomMargin <= list.height)
                    return;
                const newest = list.itemAtIndex(0);
                if (newest !== null)
                    list.contentY = newest.y + newest.height + list.bottomMargin - list.height;
            }

            objectName: "messageList"
            anchors.fill: parent
            anchors.leftMargin: 12
            // Own messages keep clear of the voice rail.
            anchors.rightMargin: 12 + (rail.visible && rail.height > 0 ? rail.width + 6 : 0)
            // The selection bar reaches lower than the header.
            topMargin: screen.state.listTopInset + (screen.state.actions.hasSelection ? 20 : 0)
            bottomMargin: Math.max(screen.state.listBottomInset, panel.height)
            verticalLayoutDirection: ListView.BottomToTop
            opacity: screen.state.timeline.listRevealed ? 1 : 0
            enabled: screen.state.timeline.listRevealed
            model: screen.state.timeline.rows
            onBottomMarginChanged: {
                if (list.atNewest && screen.state.timeline.listRevealed)
                    list.showNewest();
            }
            onContentYChanged: {
                // Only the user scrolls away from the newest row; rows loading at the oldest end
                // move the content for a moment too.
                if (list.atYEnd)
                    list.atNewest = true;
                else if (list.moving)
                    list.atNewest = false;
                list.reportDistance();
            }
            onContentHeightChanged: list.reportDistance()
            onHeightChanged: list.reportDistance()

            delegate: Item {
                id: row

                required property int index
                required property int kind
                required property string messageId
                required property string body
                required property bool showDate
                required property string dayLabel
                required property string drinkGroupKey
                required property int drinkCount
                required property var drinkPersons
                required property bool drinkExpanded
                required property int revision
                property MessageBubbleState bubble: null
                // The model's roles arrive before the index: a bubble made then would be row 0's.
                property bool completed: false

                // A row that is no bubble keeps the last one hidden: its view never sees null.
                function rebuild() {
                    const made = screen.state.timeline.makeBubble(row.index);
                    if (made)
                        row.bubble = made;
                }

                objectName: "row_" + row.index
                width: ListView.view.width
                height: row.kind === ChatScreenRowModel.BubbleRow ? bubbles.height
                                                                  : chip.height
                onRevisionChanged: {
                    if (row.completed)
                        row.rebuild();
                }
                // A new newest row (a sent text, or its return under the server's id) takes its
                // height only after the list placed it, growing down behind the bottom panel: at
                // the newest, the list follows.
                onHeightChanged: {
                    if (row.index === 0 && list.atNewest && screen.state.timeline.listRevealed)
                        followNewest.restart();
                }

                Rectangle {
                    objectName: "selectionTint"
                    anchors.fill: parent
                    anchors.leftMargin: -12
                    anchors.rightMargin: -12
                    visible: row.messageId !== "" && row.messageId === screen.state.actions.selectedId
                    color: AppTheme.alpha(AppTheme.primary, 0.09)
                }
                Component.onCompleted: {
                    row.completed = true;
                    row.rebuild();
                }

                Column {
                    id: chip

                    width: row.width
                    visible: row.kind !== ChatScreenRowModel.BubbleRow
                    topPadding: 4
                    bottomPadding: 4

                    DayLabel {
                        visible: row.showDate
                        label: row.dayLabel
                    }

                    Rectangle {
                        objectName: "systemChip"
                        visible: row.kind === ChatScreenRowModel.SystemRow
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(systemText.implicitWidth, row.width - 40) + 24
                        height: systemText.height + 12
                        radius: 16
                        color: AppTheme.systemChipFill

                        Text {
                            id: systemText

                            anchors.centerIn: parent
                            width: Math.min(implicitWidth, row.width - 40)
                            text: row.body
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignHCenter
                            color: AppTheme.mutedText
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 12
                        }
                    }

                    Item {
                        objectName: "drinkChip"
                        visible: row.kind === ChatScreenRowModel.DrinkGroupRow
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(460, row.width)
                        height: row.drinkExpanded ? expanded.height : collapsed.height

                        TapHandler {
                            onTapped: screen.state.timeline.rows.toggleDrinkGroup(row.drinkGroupKey)
                        }

                        Flow {
                            id: collapsed

                            width: Math.min(parent.width, implicitWidth)
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: !row.drinkExpanded
                            spacing: 2

                            Repeater {
                                model: row.drinkExpanded ? [] : row.drinkPersons

                                delegate: DrinkPerson {}
                            }
                        }

                        Column {
                            id: expanded

                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: row.drinkExpanded
                            spacing: 2

                            Row {
                                spacing: 6

                                Text {
                                    text: "🍻"
                                    font.pixelSize: 13
                                }

                                Text {
                                    objectName: "drinkCount"
                                    textFormat: Text.PlainText
                                    text: "Trink-Status (" + row.drinkCount + ")"
                                    color: AppTheme.mutedText
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 12
                                    font.bold: true
                                }

                                MdIcon {
                                    rotation: 180
                                    glyph: AppIcons.chevronDown
                                    iconColor: AppTheme.mutedText
                                    size: 14
                                }
                            }

                            Repeater {
                                model: row.drinkExpanded ? row.drinkPersons : []

                                delegate: DrinkPerson {
                                    named: true
                                }
                            }
                        }
                    }
                }

                // The bubble's view takes each new state in place, so the earlier one can go.
                Column {
                    id: bubbles

                    visible: row.kind === ChatScreenRowModel.BubbleRow

                    Repeater {
                        model: row.bubble ? 1 : 0

                        delegate: MessageBubble {
                            state: row.bubble
                            listWidth: row.width
                        }
                    }
                }
            }
        }

        BusyIndicator {
            objectName: "revealIndicator"
            anchors.centerIn: parent
            width: 20
            height: 20
            visible: !screen.state.timeline.listRevealed
            running: visible
            Material.accent: AppTheme.primary
        }

        BusyIndicator {
            objectName: "pagingIndicator"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 8
            width: 20
            height: 20
            visible: screen.state.timeline.loadingMore
            running: visible
            Material.accent: AppTheme.primary
        }

        Rectangle {
            width: parent.width
            height: 96
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: AppTheme.scrimStrong
                }
                GradientStop {
                    position: 0.52
                    color: AppTheme.scrimSoft
                }
                GradientStop {
                    position: 1
                    color: "transparent"
                }
            }
        }

        ChatTopHeader {
            width: parent.width
            visible: !screen.state.actions.hasSelection
            showBack: screen.state.showBack
            title: screen.state.headerTitle
            avatarUrl: screen.state.chatAvatarUrl
            chatType: screen.state.chatType
            titleTappable: true
            showRadio: true
            showCall: true
            callActive: screen.state.callActive
            onBack: screen.state.goBack()
            onTitleTap: screen.state.openDetails()
            onCall: screen.state.openVoiceCall()
        }

        ChatSelectionBar {
            objectName: "selectionBar"
            width: parent.width
            visible: screen.state.actions.hasSelection
            actions: screen.state.actions
        }

        ListView {
            id: strip

            objectName: "pinnedCards"
            y: 58
            width: parent.width
            height: 236
            visible: strip.count > 0 && !screen.state.actions.hasSelection
            orientation: ListView.Horizontal
            leftMargin: 12
            rightMargin: 12
            spacing: 10
            clip: true
            model: screen.state.timeline.pinnedCards

            delegate: Item {
                id: slot

                required property RequestCardState card

                width: slot.card ? Math.min(screen.width - 24, 520) : 0
                height: ListView.view.height

                // A one-item repeater: an unreadable card leaves an empty slot.
                Repeater {
                    model: slot.card ? 1 : 0

                    delegate: RequestCard {
                        objectName: "pinnedCard"
                        y: 8
                        width: slot.width
                        state: slot.card
                    }
                }
            }
        }

        Column {
            id: rail

            objectName: "voiceRail"
            visible: !screen.state.actions.hasSelection
            anchors.right: parent.right
            anchors.rightMargin: 12
            y: 54 + (strip.count > 0 ? 236 : 0)
            spacing: 6

            Repeater {
                model: screen.state.voiceRail

                delegate: Rectangle {
                    required property var modelData

                    width: 27
                    height: 27
                    radius: width / 2
                    color: screen.color

                    ChatAvatar {
                        anchors.centerIn: parent
                        avatarUrl: parent.modelData.avatarUrl
                        name: parent.modelData.name
                        chatType: "direct"
                        radius: 12
                    }
                }
            }

            Rectangle {
                objectName: "voiceRailMore"
                visible: screen.state.voiceRailMore > 0
                width: 27
                height: 27
                radius: width / 2
                color: AppTheme.railBadgeFill
                border.width: 1.5
                border.color: screen.color

                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: "+" + screen.state.voiceRailMore
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 9
                    font.bold: true
                }
            }
        }

        Rectangle {
            anchors.fill: panel
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: "transparent"
                }
                GradientStop {
                    position: 0.5
                    color: AppTheme.scrimSoft
                }
                GradientStop {
                    position: 1
                    color: AppTheme.cameraBackground
                }
            }
        }

        // The typing line above the composer's rows.
        Column {
            id: panel

            objectName: "bottomPanel"
            anchors.bottom: parent.bottom
            width: parent.width
            topPadding: 4
            bottomPadding: 8

            Row {
                objectName: "typingLine"
                visible: screen.state.typingText !== ""
                leftPadding: 16
                rightPadding: 16
                spacing: 8

                TypingDots {
                    anchors.verticalCenter: parent.verticalCenter
                }

                Text {
                    objectName: "typingText"
                    textFormat: Text.PlainText
                    text: screen.state.typingText
                    color: AppTheme.mutedText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                }
            }

            ChatComposer {
                width: parent.width
                composer: screen.state.composer
                attachments: screen.state.attachments
            }
        }
    }

    ChatAttachmentSheet {
        attachments: screen.state.attachments
    }

    // The bar itself has no window to find the overlay by until it has a parent: the page's.
    QuickReactionBar {
        objectName: "quickReactionBar"
        parent: screen.Overlay.overlay
        actions: screen.state.actions
        leftLimit: screen.columnLeft + 8
    }

    ReactionUsersSheet {
        actions: screen.state.actions
    }

    AllReactionsSheet {
        actions: screen.state.actions
    }

    // The quick bar stays inside the conversation's column, which the shell may flank with panels.
    Binding {
        target: screen.state.actions
        property: "windowWidth"
        value: screen.columnLeft + screen.width
    }

    // After the list laid out its rows: at the newest message, then shown.
    Timer {
        id: reveal

        interval: 0
        running: screen.state.timeline.revealPending
        onTriggered: {
            list.showNewest();
            screen.state.timeline.markRevealed();
            list.reportDistance();
        }
    }

    // Once the row's new height is laid out.
    Timer {
        id: followNewest

        interval: 0
        onTriggered: list.showNewest()
    }

    Connections {
        target: screen.state.timeline

        function onScrollToNewestRequested() {
            if (screen.state.timeline.listRevealed)
                list.showNewest();
        }
    }
}
