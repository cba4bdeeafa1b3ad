/*
 * Holds the texts for each page's QR sheet and the sheet's state. The state reads the user id and
 * the name from its inputs and copies the id to the clipboard on request.
 */
#include "widgets/qr_code_sheet.h"

#include "platform/clipboard.h"

QrCodeSheetTexts QrCodeSheetTexts::home()
{
    // The home page fills in all four texts.
    return {.nameFallback = QStringLiteral("Kein Pseudonym gesetzt"),
            .missingId = QStringLiteral("Bitte zuerst einloggen und Pseudonym setzen."),
            .scanLabel = QStringLiteral("QR scannen"),
            .footer = QStringLiteral("Für Freunde, Gatherings oder Desktop-Anmeldung")};
}

QrCodeSheetTexts QrCodeSheetTexts::friends()
{
    // Only the scan label is set, so the friends sheet shows no fallback name line and no footer.
    return {.scanLabel = QStringLiteral("QR-Code scannen")};
}

QrCodeSheetState::QrCodeSheetState(Inputs inputs, Dependencies dependencies, QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_deps(std::move(dependencies))
{}

QString QrCodeSheetState::nameText() const
{
    return m_inputs.displayName.isEmpty() ? m_inputs.texts.nameFallback : m_inputs.displayName;
}

QString QrCodeSheetState::copyLabel() const
{
    // Always ends in "…", even when the id is 16 characters or fewer.
    return userId().left(16) + QStringLiteral("…");
}

void QrCodeSheetState::copyId()
{
    // Without an id or a clipboard nothing is copied and no message is shown.
    if (!hasId() || !m_deps.clipboard)
        return;
    m_deps.clipboard->setText(userId());
    m_deps.showMessage(QStringLiteral("ID kopiert!"));
}
