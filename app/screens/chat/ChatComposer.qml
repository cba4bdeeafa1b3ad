pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import Lumtra

// The writing end of a conversation, top to bottom: the reply and edit previews, the photo tray,
// the mention chips and the row with the field and its buttons (or the recorder row). The field
// tells the composer only what the user changed; what the composer changes itself comes back
// through `fieldReplaced`. The camera, attach and microphone buttons and the upload spinner belong
// to the attachments.
Column {
    id: view

    required property ChatComposerState composer
    required property ChatAttachmentsState attachments

    spacing: 4

    component ClosingArea: Item {
        id: closing

        property color iconColor: AppTheme.primary
        property real iconSize: 18
        signal tapped

        width: 40
        height: parent ? parent.height : 0

        MdIcon {
            anchors.centerIn: parent
            glyph: AppIcons.close
            iconColor: closing.iconColor
            size: closing.iconSize
        }

        TapHandler {
            onTapped: closing.tapped()
        }
    }

    component MentionChip: Rectangle {
        id: chip

        required property var modelData
        required property int index

        objectName: "mentionChip"
        height: 34
        width: chipRow.implicitWidth + 20
        radius: 17
        color: "transparent"
        border.width: 1
        border.color: Qt.alpha(AppTheme.primary, 0.55)

        Row {
            id: chipRow

            x: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6

            ChatAvatar {
                anchors.verticalCenter: parent.verticalCenter
                avatarUrl: chip.modelData.avatarUrl
                name: chip.modelData.displayName
                chatType: "direct"
                radius: 11
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: chip.modelData.displayName
                color: AppTheme.primary
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                font.weight: Font.Medium
            }

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                visible: chip.modelData.online
                width: 6
                height: 6
                radius: 3
                color: AppTheme.success
            }
        }

        TapHandler {
            onTapped: view.composer.chooseMention(chip.index)
        }
    }

    Row {
        objectName: "replyPreview"
        visible: view.composer.replying
        x: 12
        width: view.width - 24
        spacing: 6

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 3
            height: 24
            color: AppTheme.primary
        }

        Rectangle {
            width: parent.width - 9
            height: replyText.height + 12
            radius: height / 2
            color: Qt.alpha(AppTheme.field, 0.92)

            ChatAvatar {
                id: replyAvatar

                x: 10
                anchors.verticalCenter: parent.verticalCenter
                avatarUrl: view.composer.replySenderAvatarUrl
                name: view.composer.replySenderName
                chatType: "direct"
                radius: 10
            }

            Column {
                id: replyText

                anchors.left: replyAvatar.right
                anchors.leftMargin: 8
                anchors.right: replyClose.left
                anchors.verticalCenter: parent.verticalCenter

                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: view.composer.replySenderName
                    elide: Text.ElideRight
                    color: AppTheme.primary
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }

                Text {
                    objectName: "replyPreviewText"
                    width: parent.width
                    text: view.composer.replyPreview
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: AppTheme.secondaryText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                }
            }

            ClosingArea {
                id: replyClose

                objectName: "replyClose"
                anchors.right: parent.right
                iconColor: AppTheme.primary
                iconSize: replyClose.height * 0.58
                onTapped: view.composer.clearReply()
            }
        }
    }

    Rectangle {
        objectName: "editPreview"
        visible: view.composer.editing
        width: view.width
        height: editText.height + 12
        color: AppTheme.field

        MdIcon {
            id: editIcon

            x: 12
            anchors.verticalCenter: parent.verticalCenter
            glyph: AppIcons.pencil
            iconColor: AppTheme.primary
            size: 16
        }

        Column {
            id: editText

            anchors.left: editIcon.right
            anchors.leftMargin: 10
            anchors.right: editClose.left
            anchors.verticalCenter: parent.verticalCenter

            Text {
                text: "Bearbeiten"
                color: AppTheme.primary
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }

            Text {
                objectName: "editPreviewText"
                width: parent.width
                text: view.composer.editBody
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: AppTheme.secondaryText
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }
        }

        ClosingArea {
            id: editClose

            objectName: "editClose"
            anchors.right: parent.right
            iconColor: AppTheme.mutedText
            onTapped: view.composer.cancelEdit()
        }
    }

    ChatPhotoTray {
        width: view.width
        attachments: view.attachments
    }

    // Only the chips that fit; the rest can't be reached.
    Item {
        id: mentionRow

        objectName: "mentionChips"
        visible: mentionRepeater.count > 0
        width: view.width
        height: 40
        onWidthChanged: view.composer.setMentionRowWidth(mentionRow.width)
        Component.onCompleted: view.composer.setMentionRowWidth(mentionRow.width)

        Row {
            x: 12
            y: 6
            spacing: 8

            Repeater {
                id: mentionRepeater

                model: view.composer.mentionChips

                delegate: MentionChip {}
            }
        }
    }

    // While a voice message is recorded, in place of the composer row; the previews, the tray and
    // the mention chips above stay.
    ChatRecorderRow {
        width: view.width
        attachments: view.attachments
    }

    Row {
        objectName: "composerRow"
        visible: !view.attachments.recording
        x: 8
        width: view.width - 16

        Item {
            width: parent.width - attachButton.width - endGap.width - endSlot.width
            height: fieldScroll.height
            anchors.verticalCenter: parent.verticalCenter

            ScrollView {
                id: fieldScroll

                width: parent.width
                height: Math.min(field.implicitHeight, 140)

                TextArea {
                    id: field

                    // Set while the field takes the composer's own change: that is no user edit.
                    property bool takingComposerText: false

                    function takeComposerText() {
                        field.takingComposerText = true;
                        field.text = view.composer.text;
                        field.cursorPosition = view.composer.cursorPosition;
                        field.takingComposerText = false;
                    }

                    function reportSelection() {
                        if (!field.takingComposerText)
                            view.composer.selectionMoved(field.selectionStart, field.selectionEnd, field.cursorPosition);
                    }

                    objectName: "composerField"
                    placeholderText: "Nachricht…"
                    placeholderTextColor: AppTheme.hintText
                    wrapMode: TextEdit.Wrap
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                    leftPadding: 14
                    rightPadding: cameraButton.visible ? cameraButton.width + 4 : 14
                    topPadding: 12
                    bottomPadding: 12
                    background: Rectangle {
                        radius: 20
                        color: AppTheme.surface
                    }
                    onTextChanged: {
                        if (!field.takingComposerText)
                            view.composer.userEdited(field.text, field.selectionStart, field.selectionEnd,
                                                     field.cursorPosition);
                    }
                    onCursorPositionChanged: field.reportSelection()
                    onSelectionStartChanged: field.reportSelection()
                    onSelectionEndChanged: field.reportSelection()
                    Keys.onPressed: event => {
                        event.accepted = view.composer.keyPressed(event.key, event.modifiers, event.isAutoRepeat,
                                                                  field.preeditText !== "");
                    }
                    Component.onCompleted: {
                        view.composer.attachDocument(field.textDocument);
                        field.takeComposerText();
                    }

                    Connections {
                        target: view.composer

                        function onFieldReplaced() {
                            field.takeComposerText();
                        }

                        function onWritingChosen() {
                            field.forceActiveFocus();
                            field.cursorPosition = field.length;
                        }
                    }
                }
            }

            // Inside the field, at its end, while there is no text.
            AbstractButton {
                id: cameraButton

                objectName: "cameraButton"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                visible: view.composer.blank
                enabled: !view.attachments.busy
                hoverEnabled: true
                ToolTip.visible: cameraButton.hovered
                ToolTip.text: "Kamera"
                onClicked: view.attachments.addCameraPhotoInline()
                opacity: cameraButton.enabled ? 1 : 0.38
                contentItem: MdIcon {
                    glyph: AppIcons.camera
                    outlineOnly: true
                    iconColor: AppTheme.mutedText
                }
            }
        }

        AbstractButton {
            id: attachButton

            objectName: "attachButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            height: 48
            enabled: !view.attachments.busy
            hoverEnabled: true
            ToolTip.visible: attachButton.hovered
            ToolTip.text: "Datei senden"
            onClicked: view.attachments.showAttachmentPicker()
            opacity: attachButton.enabled ? 1 : 0.38
            contentItem: MdIcon {
                glyph: AppIcons.paperclip
                iconColor: AppTheme.mutedText
            }
        }

        Item {
            id: endGap

            width: 4
            height: 1
        }

        // The spinner while an upload runs, else send or record.
        Item {
            id: endSlot

            anchors.verticalCenter: parent.verticalCenter
            width: 48
            height: 48

            BusyIndicator {
                objectName: "uploadBusy"
                anchors.fill: parent
                visible: view.attachments.busy
                running: visible
                Material.accent: AppTheme.primary
            }

            RoundButton {
                objectName: "sendButton"
                anchors.fill: parent
                visible: !view.attachments.busy && view.composer.canSend
                Material.background: AppTheme.primary
                onClicked: view.composer.sendMessage()

                MdIcon {
                    anchors.centerIn: parent
                    glyph: AppIcons.send
                    iconColor: AppTheme.onPrimary
                    size: 20
                }
            }

            RoundButton {
                objectName: "microphoneButton"
                anchors.fill: parent
                visible: !view.attachments.busy && !view.composer.canSend
                Material.background: AppTheme.primary
                onClicked: view.attachments.startRecording()

                MdIcon {
                    anchors.centerIn: parent
                    glyph: AppIcons.microphone
                    iconColor: AppTheme.onPrimary
                    size: 20
                }
            }
        }
    }
}
