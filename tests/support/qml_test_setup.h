#pragma once

#include <QList>
#include <QObject>
#include <QQmlError>

#include <QSize>
#include <QVariantMap>

class QQmlEngine;
class QQuickItem;
class QQuickView;
class QQuickWindow;

// Makes the library's QML module, style, network image cache and message previews available to
// an engine, as the program's start does.
void setUpQml(QQmlEngine &engine);

// Loads the library's `file` ("screens/sign_in/LoginScreen.qml") into `view` with its required
// `properties`, the root following the window's `size`, and shows it (offscreen). False, with the
// load errors logged, when the file does not load.
bool showView(QQuickView &view, const QString &file, const QVariantMap &properties, QSize size);
// The same for `qml`, a document the test writes: a root item around the views under test, so
// that their own sizes stay theirs.
bool showQml(QQuickView &view, const QByteArray &qml, const QVariantMap &properties, QSize size);

// The item named `objectName` anywhere in the window's item tree, popups included.
QQuickItem *findItem(QQuickWindow &window, const QString &objectName);

// Every item named `objectName` in `root`'s tree, `root` included, in tree order; the second
// only those that are visible.
QList<QQuickItem *> findItems(QQuickItem *root, const QString &objectName);
QList<QQuickItem *> visibleItems(QQuickItem *root, const QString &objectName);

// Clicks the middle of an item.
void clickItem(QQuickWindow &window, QQuickItem *item);

// Saves the window as `name`.png when LUMTRA_SCREENSHOT_DIR names a folder (a run under Xvfb for
// the record).
void keepShot(QQuickWindow &window, const QString &name);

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
