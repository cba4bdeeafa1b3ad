#include "navigation/dialog_host.h"

#include <QCoroSignal>

namespace {

// One dialog's answer; each dialog has its own, so exactly one `confirm` waits on it.
class DialogAnswer : public QObject
{
    Q_OBJECT
signals:
    void given(bool confirmed);
};

} // namespace

QCoro::Task<bool> DialogHost::confirm(ConfirmDialog dialog)
{
    auto *answer = new DialogAnswer;
    QPointer<DialogAnswer> guard(answer);
    m_queue.append({++m_lastId, std::move(dialog), answer});
    if (m_queue.size() == 1)
        emit currentChanged();
    const bool confirmed = co_await qCoro(answer, &DialogAnswer::given);
    if (guard)
        guard->deleteLater();
    co_return confirmed;
}

void DialogHost::answer(int id, bool confirmed)
{
    if (!open() || m_queue.first().id != id)
        return;
    const QPointer<QObject> answer = m_queue.takeFirst().answer;
    emit currentChanged();
    if (auto *given = qobject_cast<DialogAnswer *>(answer.data()))
        emit given->given(confirmed);
}

void DialogHost::showViewDialog(QUrl view, QObject *state)
{
    state->setParent(this);
    m_viewDialogs.append({++m_lastId, std::move(view), state});
    if (m_viewDialogs.size() == 1)
        emit viewDialogChanged();
}

void DialogHost::viewDialogClosed(int id)
{
    if (m_viewDialogs.isEmpty() || m_viewDialogs.first().id != id)
        return;
    const QPointer<QObject> state = m_viewDialogs.takeFirst().state;
    // The view lets go of the dialog first; its state goes after it, so no binding reads a state
    // that is already gone.
    emit viewDialogChanged();
    if (state)
        state->deleteLater();
}

#include "dialog_host.moc"
