#pragma once

#include <QCoroTask>

class QObject;

// Opens a QML dialog (one with `open()`, `accepted` and `rejected`) and waits for its answer:
// true when it was accepted. The dialog must outlive the wait.
QCoro::Task<bool> dialogAnswer(QObject *dialog);
