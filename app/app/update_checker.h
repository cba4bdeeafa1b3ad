#pragma once

#include "models/update_info.h"
#include "widgets/update_dialog.h"

class DialogHost;

// The forced update: a dialog that downloads the installer and hands it to the system.
class UpdateChecker
{
public:
    // Asks `dialogs` to show the dialog for `info` and returns at once.
    static void showForced(DialogHost &dialogs, UpdateInfo info,
                           UpdateDialogState::Dependencies dependencies);
};
