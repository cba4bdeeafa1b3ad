#pragma once

class DialogHost;
class SnackBarHost;

// The window-wide hosts through which a page's state shows dialogs and snack bars. The router
// hands them to every state it makes.
struct PagePresenters
{
    DialogHost &dialogs;
    SnackBarHost &snackBars;
};
