/*
 * Waits on a QML dialog by joining its accepted and rejected signals into one done(bool) signal on
 * a local object. The coroutine calls the dialog's open and then awaits that signal.
 */
#include "services/dialog_answer.h"

#include "utils/signal_awaiter.h"

#include <QObject>

namespace {

// Turns the dialog's two signals into one that carries the answer.
class DialogOutcome : public QObject
{
    Q_OBJECT
public slots:
    void accept() { emit done(true); }
    void reject() { emit done(false); }
signals:
    void done(bool accepted);
};

} // namespace

QCoro::Task<bool> dialogAnswer(QObject *dialog)
{
    // Lives in the coroutine frame, so its connections end with the wait.
    DialogOutcome outcome;
    // String-based connections are made at run time against the QML object's signals, and they
    // come before open, so a quick answer is not missed.
    QObject::connect(dialog, SIGNAL(accepted()), &outcome, SLOT(accept()));
    QObject::connect(dialog, SIGNAL(rejected()), &outcome, SLOT(reject()));
    QMetaObject::invokeMethod(dialog, "open");
    co_return co_await awaitSignal(&outcome, &DialogOutcome::done);
}

#include "dialog_answer.moc"
