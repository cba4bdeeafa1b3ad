import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumtra

// The bar across the top of a full-window page: the way back, the title and, where the page
// reloads, a reload button.
Rectangle {
    id: bar

    required property string title
    property bool showRefresh: true
    signal back
    signal refresh

    implicitHeight: 56
    color: AppTheme.appBarBackground

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: 4

        ToolButton {
            objectName: "pageBack"
            contentItem: MdIcon {
                glyph: AppIcons.arrowLeft
                iconColor: AppTheme.appBarForeground
            }
            ToolTip.visible: hovered
            ToolTip.text: "Zurück"
            onClicked: bar.back()
        }

        Text {
            objectName: "pageTitle"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: bar.title
            elide: Text.ElideRight
            color: AppTheme.appBarTitleColor
            font: AppTheme.appBarTitleFont
        }

        ToolButton {
            objectName: "pageRefresh"
            visible: bar.showRefresh
            contentItem: MdIcon {
                glyph: AppIcons.refresh
                iconColor: AppTheme.appBarForeground
            }
            ToolTip.visible: hovered
            ToolTip.text: "Neu laden"
            onClicked: bar.refresh()
        }
    }
}
