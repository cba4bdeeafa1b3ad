import QtQuick
import Lumtra

// The band and venue pages before their data shows: a spinner while the first load runs, the
// grey error text after a failure.
Item {
    id: status

    required property bool loading
    required property string errorText

    LoadingView {
        anchors.fill: parent
        visible: status.loading
    }

    Text {
        objectName: "pageError"
        anchors.fill: parent
        anchors.margins: 24
        visible: status.errorText !== ""
        text: status.errorText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        color: AppTheme.secondaryText
        font: AppTheme.bodyMedium
    }
}
