#pragma once

#include "api/app_server.h"
#include "qml_test_setup.h"
#include "root_view_fixture.h"
#include "test_server.h"

#include <QQuickView>

#include <functional>
#include <memory>

// A page shown in a window of its own over a signed-in shell, every request going to the test's
// own double. A test calls start() once, signIn() before and finish() after each case.
class PageViewFixture
{
public:
    // Starts the double; the event cards' RSVP holders ask it too. False with the reason in
    // `error`.
    bool start(QString *error);
    // A fresh double and shell, signed in as Alice.
    void signIn(RootViewState::Timing timing = {});
    // Shows the library's `file` with its required `properties` and waits until the window is
    // exposed; the second form shows `qml`, a document the test writes.
    bool show(const QString &file, const QVariantMap &properties, QSize size);
    bool show(const QByteArray &qml, const QVariantMap &properties, QSize size);
    // Closes the view, lets its items go, then runs `dropPage` and drops the shell. What went
    // wrong: QML warnings of the view and requests the double refused; empty when none.
    QString finish(const std::function<void()> &dropPage);

    TestServer server;
    std::unique_ptr<AppServer> appServer;
    std::unique_ptr<RootViewFixture> shell;
    std::unique_ptr<QQuickView> view;

private:
    bool exposeAfter(const std::function<bool(QQuickView &)> &load);

    std::unique_ptr<QmlWarnings> m_warnings;
};
