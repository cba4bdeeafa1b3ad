#include "app/router.h"

#include "app/route_location.h"
#include "app/route_page.h"
#include "services/session/desktop_auth.h"

#include <QDebug>

namespace {

std::optional<QString> textExtra(const QVariant &extra)
{
    if (extra.typeId() == QMetaType::QString)
        return extra.toString();
    return std::nullopt;
}

} // namespace

Router::Router(RouteTable routes, DesktopAuth &auth, QObject *parent)
    : QObject(parent), m_routes(std::move(routes)), m_auth(auth)
{
    connect(&auth, &DesktopAuth::changed, this, &Router::reevaluate);
}

Router::~Router()
{
    const QList<RoutePage *> pages = m_shellPages.pages() + m_topPages.pages();
    m_shellPages.setPages({});
    m_topPages.setPages({});
    qDeleteAll(pages);
}

Router &Router::instance()
{
    static auto *router = new Router(RouteTable::appRoutes(), DesktopAuth::instance());
    return *router;
}

void Router::start()
{
    go(QString::fromLatin1(initialLocation));
}

QString Router::location() const
{
    const RoutePage *page = currentPage();
    return page ? page->location() : QString();
}

QString Router::shellPath() const
{
    const RoutePage *page = m_shellPages.last();
    return page ? page->path() : QString();
}

RoutePage *Router::currentPage() const
{
    return m_topPages.count() > 0 ? m_topPages.last() : m_shellPages.last();
}

std::optional<QString> Router::guard(const RouteLocation &location) const
{
    const std::optional<RouteMatch> match = m_routes.match(location, std::nullopt);
    if (match && match->route->isPublic)
        return std::nullopt;
    const bool loggedIn = m_auth.loggedIn();
    qDebug().noquote() << QStringLiteral("[Router] desktop path=%1 loggedIn=%2")
                              .arg(location.path,
                                   loggedIn ? QStringLiteral("true") : QStringLiteral("false"));
    if (!loggedIn)
        return QStringLiteral("/qr-login");
    return std::nullopt;
}

std::optional<QString> Router::resolve(const QString &location) const
{
    QString current = location;
    for (int redirects = 0;; ++redirects) {
        const std::optional<QString> next = guard(RouteLocation::parse(current));
        if (!next)
            return current;
        if (redirects == maxRedirects) {
            qWarning().noquote() << "[Router] too many redirects for" << location;
            return std::nullopt;
        }
        current = *next;
    }
}

RoutePage *Router::build(const QString &location, const QVariant &extra, RouteKind *kind)
{
    const RouteLocation parsed = RouteLocation::parse(location);
    const std::optional<RouteMatch> match = m_routes.match(parsed, textExtra(extra));
    if (!match) {
        qWarning().noquote() << "[Router] no page for" << location;
        return nullptr;
    }
    *kind = match->route->kind;
    auto *page = new RoutePage({.location = location,
                                .path = parsed.path,
                                .view = match->route->view,
                                .topLevel = *kind == RouteKind::TopLevel,
                                .inputs = match->inputs});
    page->setState(match->route->makeState(match->inputs, *this));
    return page;
}

void Router::go(const QString &location, const QVariant &extra)
{
    const std::optional<QString> target = resolve(location);
    if (!target)
        return;
    const QVariant kept = *target == location ? extra : QVariant();
    const RouteLocation parsed = RouteLocation::parse(*target);

    // The page already shown for this path stays, with the new inputs.
    const QList<RoutePage *> shown = m_shellPages.pages() + m_topPages.pages();
    for (RoutePage *page : shown) {
        if (page->path() != parsed.path)
            continue;
        const std::optional<RouteMatch> match = m_routes.match(parsed, textExtra(kept));
        if (!match)
            break;
        page->update(*target, match->inputs);
        if (page->topLevel())
            setStacks({}, {page});
        else
            setStacks({page}, {});
        return;
    }

    RouteKind kind = RouteKind::Shell;
    RoutePage *page = build(*target, kept, &kind);
    if (!page)
        return;
    if (kind == RouteKind::TopLevel)
        setStacks({}, {page});
    else
        setStacks({page}, {});
}

void Router::push(const QString &location, const QVariant &extra)
{
    const std::optional<QString> target = resolve(location);
    if (!target)
        return;
    if (*target != location) {
        go(*target);
        return;
    }
    RouteKind kind = RouteKind::Shell;
    RoutePage *page = build(location, extra, &kind);
    if (!page)
        return;
    if (kind == RouteKind::TopLevel)
        setStacks(m_shellPages.pages(), m_topPages.pages() + QList<RoutePage *>{page});
    else
        setStacks(m_shellPages.pages() + QList<RoutePage *>{page}, {});
}

void Router::pop()
{
    if (!canPop())
        return;
    QList<RoutePage *> shell = m_shellPages.pages();
    QList<RoutePage *> top = m_topPages.pages();
    if (!top.isEmpty())
        top.removeLast();
    else
        shell.removeLast();
    setStacks(shell, top);
}

void Router::setStacks(const QList<RoutePage *> &shell, const QList<RoutePage *> &top)
{
    const QList<RoutePage *> before = m_shellPages.pages() + m_topPages.pages();
    m_shellPages.setPages(shell);
    m_topPages.setPages(top);
    for (RoutePage *page : before) {
        if (!shell.contains(page) && !top.contains(page))
            page->deleteLater();
    }
    emit changed();
}

void Router::reevaluate()
{
    const QString current = location();
    if (current.isEmpty())
        return;
    const std::optional<QString> target = resolve(current);
    if (target && *target != current)
        go(*target);
}
