#include "widgets/qr_code_sheet.h"

#include "platform/clipboard.h"

QrCodeSheetState::QrCodeSheetState(Inputs inputs, Dependencies dependencies, QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_deps(std::move(dependencies))
{}

QString QrCodeSheetState::copyLabel() const
{
    return userId().left(16) + QStringLiteral("…");
}

void QrCodeSheetState::copyId()
{
    if (!hasId() || !m_deps.clipboard)
        return;
    m_deps.clipboard->setText(userId());
    m_deps.showMessage(QStringLiteral("ID kopiert!"));
}
