#pragma once

#include "models/update_info.h"

class QQuickItem;

// The forced update: a dialog that downloads the installer and hands it to the system.
class UpdateChecker
{
public:
    // Shows the dialog over the window of `context` and returns at once.
    static void showForced(QQuickItem *context, UpdateInfo info);
};
