pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Lumtra

// Who is in a chat's voice call, in a row's trailing corner: up to five small avatars and a
// "+N" cell, three to a row.
Grid {
    id: strip

    // [{name, avatarUrl}]
    required property var cells
    // "+N", or empty.
    required property string more

    objectName: "voiceStrip"
    columns: 3
    spacing: 2

    Repeater {
        model: strip.cells

        delegate: ChatAvatar {
            required property var modelData

            objectName: "voiceCell"
            avatarUrl: modelData.avatarUrl
            name: modelData.name
            chatType: "direct"
            radius: 8
        }
    }

    Rectangle {
        objectName: "voiceMore"
        visible: strip.more !== ""
        width: 16
        height: 16
        radius: 8
        color: AppTheme.chipBackground

        Label {
            anchors.centerIn: parent
            text: strip.more
            font.pixelSize: 7
            color: AppTheme.text
        }
    }
}
