#pragma once

#include <QList>
#include <QObject>
#include <QQmlError>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

// Makes the library's QML module and style available to an engine, as the program's start does.
void setUpQml(QQmlEngine &engine);

// The item named `objectName` anywhere in the window's item tree, popups included.
QQuickItem *findItem(QQuickWindow &window, const QString &objectName);

// Clicks the middle of an item.
void clickItem(QQuickWindow &window, QQuickItem *item);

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
