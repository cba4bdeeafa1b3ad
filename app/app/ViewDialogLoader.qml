import QtQuick
import QtQuick.Templates as T
import Lumtra

// Shows the dialog host's current dialog with a view of its own, handed its state, and reports
// when it closed.
Loader {
    id: loader

    required property DialogHost host
    property int shownId: 0
    // Every style's dialogs and popups derive from the template.
    readonly property T.Popup dialog: loader.item as T.Popup

    Connections {
        target: loader.host
        function onViewDialogChanged() {
            loader.shownId = loader.host.viewDialogId;
            loader.setSource(loader.host.viewDialog, { state: loader.host.viewDialogState });
        }
    }

    Connections {
        target: loader.dialog
        function onClosed() {
            loader.host.viewDialogClosed(loader.shownId);
        }
    }

    onLoaded: loader.dialog.open()
}
