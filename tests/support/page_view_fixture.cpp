/*
 * Runs page-view tests over a signed-in shell: start() brings up the double and the app server
 * once, and each case then signs in, shows a fresh view whose engine warnings are collected, and
 * ends with finish() tearing everything down and reporting.
 */
#include "page_view_fixture.h"

#include "app/app_context.h"
#include "app_rsvp.h"
#include "chat_rest_fixture.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTest>

bool PageViewFixture::start(QString *error)
{
    // `error` is written only on failure, so it must point somewhere then.
    if (!server.start()) {
        *error = server.errorText();
        return false;
    }
    appServer = std::make_unique<AppServer>(AppContext::network(), nullptr, server.baseUrl());
    installAppRsvp(*appServer, nullptr);
    return true;
}

void PageViewFixture::signIn(RootViewState::Timing timing)
{
    server.reset();
    shell = std::make_unique<RootViewFixture>(server.baseUrl(), timing);
    shell->signIn(ChatRestFixture::aliceToken);
}

bool PageViewFixture::show(const QString &file, const QVariantMap &properties, QSize size)
{
    return exposeAfter([&](QQuickView &window) { return showView(window, file, properties, size); });
}

bool PageViewFixture::show(const QByteArray &qml, const QVariantMap &properties, QSize size)
{
    return exposeAfter([&](QQuickView &window) { return showQml(window, qml, properties, size); });
}

bool PageViewFixture::exposeAfter(const std::function<bool(QQuickView &)> &load)
{
    view = std::make_unique<QQuickView>();
    // Made before the load, so warnings raised while loading are caught too; another show()
    // replaces the earlier view and its collector.
    m_warnings = std::make_unique<QmlWarnings>(*view->engine());
    return load(*view) && QTest::qWaitForWindowExposed(view.get());
}

QString PageViewFixture::finish(const std::function<void()> &dropPage)
{
    QStringList problems;
    // Read before the view goes, since resetting m_warnings drops them.
    if (m_warnings && !m_warnings->warnings.isEmpty())
        problems.append(m_warnings->text());
    view.reset();
    m_warnings.reset();
    // The view's items go before the state they show.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // `dropPage` must hold a callable; an empty one throws when called.
    dropPage();
    QCoreApplication::sendPostedEvents();
    shell.reset();
    // Read only after the shell is gone, so requests made while tearing down are judged too.
    const QJsonArray failures = server.contractFailures();
    if (!failures.isEmpty())
        problems.append(QString::fromUtf8(QJsonDocument(failures).toJson()));
    return problems.join(QLatin1Char('\n'));
}
