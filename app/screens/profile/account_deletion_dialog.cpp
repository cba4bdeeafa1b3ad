/*
 * Keeps the trimmed confirmation input and reports exactly one answer. confirm counts only while
 * the word matches, and dismiss or destruction count as no. The answered flag makes every later
 * call do nothing.
 */
#include "screens/profile/account_deletion_dialog.h"

AccountDeletionDialogState::~AccountDeletionDialogState()
{
    answer(false);
}

void AccountDeletionDialogState::setInput(const QString &input)
{
    const QString trimmed = input.trimmed();
    if (trimmed == m_input)
        return;
    m_input = trimmed;
    emit inputChanged();
}

void AccountDeletionDialogState::confirm()
{
    if (canDelete())
        answer(true);
}

void AccountDeletionDialogState::dismiss()
{
    answer(false);
}

void AccountDeletionDialogState::answer(bool confirmed)
{
    if (m_answered)
        return;
    m_answered = true;
    emit answered(confirmed);
}
