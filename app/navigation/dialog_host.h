#pragma once

#include "utils/signal_awaiter.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

#include <optional>
#include <type_traits>

// Wakes the one caller that waits for a view dialog's state.
class ViewDialogReply : public QObject
{
    Q_OBJECT
signals:
    void replied();
};

struct ConfirmDialog
{
    QString title;
    QString text;
    QString cancelLabel;
    QString confirmLabel;
    // The confirm button in the accent red.
    bool destructive = false;
};

// The one place that shows dialogs over the whole window: confirmations, one at a time, and
// dialogs that bring a view of their own, one at a time. Page states ask; the root view shows the
// current dialogs and reports the answers.
class DialogHost : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made at start, shown by the root view")
    Q_PROPERTY(bool open READ open NOTIFY currentChanged)
    Q_PROPERTY(int currentId READ currentId NOTIFY currentChanged)
    Q_PROPERTY(QString title READ title NOTIFY currentChanged)
    Q_PROPERTY(QString text READ text NOTIFY currentChanged)
    Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY currentChanged)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY currentChanged)
    Q_PROPERTY(bool destructive READ destructive NOTIFY currentChanged)
    Q_PROPERTY(int viewDialogId READ viewDialogId NOTIFY viewDialogChanged)
    Q_PROPERTY(QUrl viewDialog READ viewDialog NOTIFY viewDialogChanged)
    Q_PROPERTY(QObject *viewDialogState READ viewDialogState NOTIFY viewDialogChanged)

public:
    using QObject::QObject;

    // The program's one host, shown by the root view.
    static DialogHost &instance();

    // True when the user confirms; false for cancel and any other way of closing.
    QCoro::Task<bool> confirm(ConfirmDialog dialog);

    // The answer to the dialog `id`; answers to a dialog no longer shown are ignored.
    Q_INVOKABLE void answer(int id, bool confirmed);

    bool open() const { return !m_queue.isEmpty(); }
    int currentId() const { return open() ? m_queue.first().id : 0; }
    QString title() const { return open() ? m_queue.first().dialog.title : QString(); }
    QString text() const { return open() ? m_queue.first().dialog.text : QString(); }
    QString cancelLabel() const { return open() ? m_queue.first().dialog.cancelLabel : QString(); }
    QString confirmLabel() const { return open() ? m_queue.first().dialog.confirmLabel : QString(); }
    bool destructive() const { return open() && m_queue.first().dialog.destructive; }

    // Shows `view`, a dialog that declares `required property <State> state`, handed `state`,
    // until it closes; the host owns the state from now on and deletes it after the dialog.
    void showViewDialog(QUrl view, QObject *state);
    // Shows `view` handed `state` like showViewDialog and waits until `state` emits `done`; `read`
    // takes the answer from the state at that moment. The host deletes the state as soon as its
    // view has closed, which can be before a queued wake-up from the state's own signal, so the
    // answer is never read later. A state gone without `done` answers a default value.
    template <typename State, typename Read>
    QCoro::Task<std::invoke_result_t<Read, const State &>> ask(QUrl view, State *state, void (State::*done)(),
                                                               Read read);

    // The view dialog `id` closed; reports for a dialog no longer shown are ignored.
    Q_INVOKABLE void viewDialogClosed(int id);

    int viewDialogId() const { return m_viewDialogs.isEmpty() ? 0 : m_viewDialogs.first().id; }
    QUrl viewDialog() const { return m_viewDialogs.isEmpty() ? QUrl() : m_viewDialogs.first().view; }
    QObject *viewDialogState() const
    {
        return m_viewDialogs.isEmpty() ? nullptr : m_viewDialogs.first().state.data();
    }

signals:
    void currentChanged();
    void viewDialogChanged();

private:
    struct Pending
    {
        int id;
        ConfirmDialog dialog;
        // Tells the one waiting `confirm` the answer.
        QPointer<QObject> answer;
    };
    struct ViewDialog
    {
        int id;
        QUrl view;
        QPointer<QObject> state;
    };
    QList<Pending> m_queue;
    QList<ViewDialog> m_viewDialogs;
    int m_lastId = 0;
};

template <typename State, typename Read>
QCoro::Task<std::invoke_result_t<Read, const State &>> DialogHost::ask(QUrl view, State *state,
                                                                       void (State::*done)(), Read read)
{
    using Answer = std::invoke_result_t<Read, const State &>;
    ViewDialogReply reply;
    std::optional<Answer> answer;
    // One wake-up: the answer is read once, and a state deleted after answering wakes no one.
    bool woken = false;
    QObject::connect(state, done, &reply, [&answer, &reply, &woken, state, read] {
        if (woken)
            return;
        woken = true;
        answer = read(*state);
        emit reply.replied();
    });
    QObject::connect(state, &QObject::destroyed, &reply, [&reply, &woken] {
        if (woken)
            return;
        woken = true;
        emit reply.replied();
    });
    showViewDialog(std::move(view), state);
    co_await awaitSignal(&reply, &ViewDialogReply::replied);
    co_return answer ? std::move(*answer) : Answer{};
}
