#pragma once

#include "navigation/app_locations.h"
#include "navigation/page_presenters.h"
#include "navigation/route_page_model.h"
#include "navigation/routes.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <QVariant>

class DesktopAuth;
class RoutePage;

// The one router: locations in, pages out. Shell pages form the desktop shell's own stack (its
// centre shows the top one); full-window pages lie above it, among them pages pushed as a view
// with its state and no location. Every navigation and every change of the signed-in flag passes
// the sign-in guard first.
class Router : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The router is made at start")
    // The location of the topmost page that has one.
    Q_PROPERTY(QString location READ location NOTIFY changed)
    // The path of the shell's current page; empty while no shell is shown.
    Q_PROPERTY(QString shellPath READ shellPath NOTIFY changed)
    Q_PROPERTY(bool shellActive READ shellActive NOTIFY changed)
    Q_PROPERTY(bool canPop READ canPop NOTIFY changed)
    Q_PROPERTY(RoutePageModel *shellPages READ shellPages CONSTANT)
    Q_PROPERTY(RoutePageModel *topPages READ topPages CONSTANT)

public:
    static constexpr int maxRedirects = 5;
    static constexpr QLatin1StringView initialLocation = AppLocations::home;

    // Every page state the route table makes receives `presenters`.
    Router(RouteTable routes, DesktopAuth &auth, PagePresenters presenters, QObject *parent = nullptr);
    ~Router() override;

    // The process's router, on the program's route table and session flag.
    // Defined in app/app/app_wiring.cpp.
    static Router &instance();

    // Shows the initial location.
    void start();

    // Replaces every page with the location's page.
    Q_INVOKABLE void go(const QString &location, const QVariant &extra = {});
    // Opens the location on top: a full-window page above everything, a shell page on the
    // shell's stack (closing full-window pages above the shell).
    Q_INVOKABLE void push(const QString &location, const QVariant &extra = {});
    // Shows `view`, handed `state`, above everything as a full-window page without a location;
    // the page owns the state. Completes when the page closes: with the result its pop gave, or
    // without one (a null value) when another navigation removed it.
    QCoro::Task<QVariant> pushPage(QUrl view, QObject *state);
    // Closes the topmost page, handing `result` to whoever pushed it; the last page stays.
    Q_INVOKABLE void pop(const QVariant &result = QVariant());
    // A page's way back: closes it when a page lies below, else opens `fallback`.
    Q_INVOKABLE void back(const QString &fallback = QString(AppLocations::home));

    QString location() const;
    QString shellPath() const;
    bool shellActive() const { return m_shellPages.count() > 0; }
    bool canPop() const { return m_shellPages.count() + m_topPages.count() > 1; }
    RoutePageModel *shellPages() { return &m_shellPages; }
    RoutePageModel *topPages() { return &m_topPages; }
    RoutePage *currentPage() const;

signals:
    void changed();

private:
    std::optional<QString> guard(const RouteLocation &location) const;
    std::optional<RouteLocation> resolve(const RouteLocation &location) const;
    std::optional<RouteMatch> pageRoute(const RouteLocation &location, const QVariant &extra) const;
    RoutePage *build(const RouteLocation &location, const RouteMatch &match);
    void showAlone(const RouteLocation &location, const QVariant &extra);
    // `popResult` goes to the page a pop closes.
    void setStacks(const QList<RoutePage *> &shell, const QList<RoutePage *> &top,
                   const QVariant &popResult = QVariant());
    void reevaluate();
    static void tellShown(RoutePage *page, bool shown);

    RouteTable m_routes;
    DesktopAuth &m_auth;
    PagePresenters m_presenters;
    RoutePageModel m_shellPages;
    RoutePageModel m_topPages;
    // The page on screen, as its state last heard.
    QPointer<RoutePage> m_shownPage;
};
