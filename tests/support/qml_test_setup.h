#pragma once

#include <QList>
#include <QObject>
#include <QQmlError>

class QQmlEngine;

// Makes the library's QML module and style available to an engine, as the program's start does.
void setUpQml(QQmlEngine &engine);

// Collects every warning an engine reports (binding errors, type errors, failed loads), so a
// view test can fail on any of them.
class QmlWarnings : public QObject
{
    Q_OBJECT
public:
    explicit QmlWarnings(QQmlEngine &engine);

    QList<QQmlError> warnings;
    QString text() const;
};
