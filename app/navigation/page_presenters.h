#pragma once

#include "widgets/profile_sheet_request.h"

class DialogHost;
class SnackBarHost;

// The window-wide hosts through which a page's state shows dialogs, snack bars and a member's
// profile sheet. The router hands them to every state it makes.
struct PagePresenters
{
    DialogHost &dialogs;
    SnackBarHost &snackBars;
    // None: a page's profile request shows nothing.
    ProfileSheetOpener showProfileSheet = {};
};
