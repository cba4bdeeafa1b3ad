#pragma once

#include "navigation/dialog_host.h"

#include <QString>

// What a sign-out tells about the texts still waiting in the offline queue: they are deleted with
// the session, so every question that leads there says how many are lost.
namespace UnsentTextsWarning {

// "1 ungesendete Nachricht geht dabei verloren." and its plural.
QString line(qsizetype count);
// `dialog` with that line below its text while texts wait; unchanged without any.
ConfirmDialog addedTo(ConfirmDialog dialog, qsizetype count);

} // namespace UnsentTextsWarning
