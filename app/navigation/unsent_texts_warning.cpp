/*
 * Words the count of unsent texts and appends that line to a confirmation dialog.
 */
#include "navigation/unsent_texts_warning.h"

namespace UnsentTextsWarning {

QString line(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 ungesendete Nachricht geht dabei verloren.")
                      : QStringLiteral("%1 ungesendete Nachrichten gehen dabei verloren.").arg(count);
}

ConfirmDialog addedTo(ConfirmDialog dialog, qsizetype count)
{
    // A zero or negative count returns the dialog unchanged.
    if (count > 0)
        dialog.text += QLatin1Char('\n') + line(count);
    return dialog;
}

} // namespace UnsentTextsWarning
