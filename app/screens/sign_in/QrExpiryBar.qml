import QtQuick
import QtQuick.Controls
import Lumtra

// The countdown under a sign-in code: a thin bar and the seconds left.
Column {
    id: expiry

    required property QrExpiryBarState bar

    spacing: 6

    Rectangle {
        width: parent.width
        height: 4
        radius: 2
        color: AppTheme.field

        Rectangle {
            width: parent.width * (expiry.bar ? expiry.bar.progress : 0)
            height: parent.height
            radius: 2
            color: expiry.bar && expiry.bar.low ? AppTheme.errorSoft : AppTheme.primary
        }
    }

    Label {
        objectName: "qrExpiryText"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: expiry.bar ? expiry.bar.text : ""
        color: AppTheme.mutedText
        font: AppTheme.bodySmall
    }
}
