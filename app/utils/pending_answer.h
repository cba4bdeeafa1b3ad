#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariant>

// One answer that a coroutine waits for, kept apart from the object that asked: when the asker
// is destroyed first it still gives its answer here and the waiting coroutine resumes instead of
// waiting forever. Made with `new`; it deletes itself once the answer was taken.
class PendingAnswer : public QObject
{
    Q_OBJECT
public:
    PendingAnswer() = default;

    // Completes with the first answer given.
    QCoro::Task<QVariant> wait();
    void give(const QVariant &answer) { emit given(answer); }

signals:
    void given(const QVariant &answer);
};
