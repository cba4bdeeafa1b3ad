/*
 * Shows the update dialog on the given host, giving it a new state built from the update info and
 * its dependencies.
 */
#include "app/update_checker.h"

#include "navigation/dialog_host.h"

void UpdateChecker::showForced(DialogHost &dialogs, UpdateInfo info,
                               UpdateDialogState::Dependencies dependencies)
{
    dialogs.showViewDialog(QUrl(QStringLiteral("qrc:/Lumtra/widgets/UpdateDialog.qml")),
                           new UpdateDialogState(std::move(info), std::move(dependencies)));
}
