/*
 * Turns locations into pages on two stacks: shell pages below and full-window pages above.
 * Location-based navigation first passes a sign-in guard that may redirect. go, push, pushPage and
 * pop build new stacks and hand them to setStacks, which updates both models, tells page states
 * which page is on screen, emits changed, then finishes and schedules deletion of each page that
 * left. Page states hear pops and shown changes through optional handler interfaces found by
 * dynamic_cast.
 */
#include "navigation/router.h"

#include "navigation/page_pop_handler.h"
#include "navigation/page_shown_handler.h"
#include "navigation/route_location.h"
#include "navigation/route_page.h"
#include "services/session/desktop_auth.h"
#include "utils/signal_awaiter.h"

#include <QDebug>

namespace {

// Hands a pushed page's result to the task that waits for it. It outlives the page, which may be
// deleted before the waiting task resumes from the event loop.
class PageResult : public QObject
{
    Q_OBJECT
signals:
    void given(const QVariant &result);
};

std::optional<QString> textExtra(const QVariant &extra)
{
    // Only a string extra reaches route matching; an extra of any other type is dropped.
    if (extra.typeId() == QMetaType::QString)
        return extra.toString();
    return std::nullopt;
}

} // namespace

Router::Router(RouteTable routes, DesktopAuth &auth, PagePresenters presenters, QObject *parent)
    : QObject(parent), m_routes(std::move(routes)), m_auth(auth), m_presenters(presenters)
{
    connect(&auth, &DesktopAuth::changed, this, &Router::reevaluate);
}

Router::~Router()
{
    // Both models are emptied before the pages are finished and deleted, so no view keeps a row
    // for a deleted page, and any waiting pushPage gets a null result.
    const QList<RoutePage *> pages = m_shellPages.pages() + m_topPages.pages();
    m_shellPages.setPages({});
    m_topPages.setPages({});
    for (RoutePage *page : pages)
        page->finish({});
    qDeleteAll(pages);
}

void Router::start()
{
    go(initialLocation);
}

QString Router::location() const
{
    const QList<RoutePage *> pages = m_shellPages.pages() + m_topPages.pages();
    // Walks from the top down, skipping pushed view pages that have no location.
    for (auto page = pages.crbegin(); page != pages.crend(); ++page) {
        if ((*page)->hasLocation())
            return (*page)->location();
    }
    return {};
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
    // Public routes pass without a sign-in check; this match ignores any extra.
    const std::optional<RouteMatch> match = m_routes.match(location, std::nullopt);
    if (match && match->route->isPublic)
        return std::nullopt;
    const bool loggedIn = m_auth.loggedIn();
    qDebug().noquote() << QStringLiteral("[Router] desktop path=%1 loggedIn=%2")
                              .arg(location.path,
                                   loggedIn ? QStringLiteral("true") : QStringLiteral("false"));
    // Any non-public location, including one no route matches, sends a signed-out user to the QR
    // sign-in location.
    if (!loggedIn)
        return QString(AppLocations::qrLogin);
    return std::nullopt;
}

// The location the guard lets through, after following its redirects.
std::optional<RouteLocation> Router::resolve(const RouteLocation &location) const
{
    RouteLocation current = location;
    // Each redirect target passes through the guard again; with maxRedirects 5, the original and
    // five targets are checked, and a demand for a sixth redirect gives up.
    for (int redirects = 0;; ++redirects) {
        const std::optional<QString> next = guard(current);
        if (!next)
            return current;
        if (redirects == maxRedirects) {
            qWarning().noquote() << "[Router] too many redirects for" << location.text;
            return std::nullopt;
        }
        current = RouteLocation::parse(*next);
    }
}

// The route that builds the location's page, with the page's inputs.
std::optional<RouteMatch> Router::pageRoute(const RouteLocation &location, const QVariant &extra) const
{
    std::optional<RouteMatch> match = m_routes.match(location, textExtra(extra));
    if (!match)
        qWarning().noquote() << "[Router] no page for" << location.text;
    return match;
}

RoutePage *Router::build(const RouteLocation &location, const RouteMatch &match)
{
    auto *page = new RoutePage({.location = location.text,
                                .path = location.path,
                                .view = match.route->view,
                                .topLevel = match.route->kind == RouteKind::TopLevel,
                                .inputs = match.inputs});
    page->setState(match.route->makeState(match.inputs, *this, m_presenters));
    return page;
}

// Replaces every page with the location's page. The page already shown for its path stays, with
// the new inputs.
void Router::showAlone(const RouteLocation &location, const QVariant &extra)
{
    const std::optional<RouteMatch> match = pageRoute(location, extra);
    if (!match)
        return;
    RoutePage *page = nullptr;
    // Reusing the page with the same path keeps its state, so a change of query alone does not
    // rebuild it.
    for (RoutePage *shown : m_shellPages.pages() + m_topPages.pages()) {
        if (shown->path() == location.path) {
            page = shown;
            break;
        }
    }
    if (page)
        page->update(location.text, match->inputs);
    else
        page = build(location, *match);
    // A full-window page shown alone leaves the shell empty; a shell page shown alone closes every
    // full-window page.
    if (page->topLevel())
        setStacks({}, {page});
    else
        setStacks({page}, {});
}

void Router::go(const QString &location, const QVariant &extra)
{
    const std::optional<RouteLocation> target = resolve(RouteLocation::parse(location));
    // After a redirect the extra belonged to the original location, so it is dropped.
    if (target)
        showAlone(*target, target->text == location ? extra : QVariant());
}

void Router::push(const QString &location, const QVariant &extra)
{
    const std::optional<RouteLocation> target = resolve(RouteLocation::parse(location));
    if (!target)
        return;
    // A redirected push replaces every page instead of stacking the redirect target.
    if (target->text != location) {
        showAlone(*target, {});
        return;
    }
    const std::optional<RouteMatch> match = pageRoute(*target, extra);
    if (!match)
        return;
    RoutePage *page = build(*target, *match);
    // A new full-window page keeps both stacks; a new shell page closes every full-window page
    // above the shell.
    if (page->topLevel())
        setStacks(m_shellPages.pages(), m_topPages.pages() + QList<RoutePage *>{page});
    else
        setStacks(m_shellPages.pages() + QList<RoutePage *>{page}, {});
}

QCoro::Task<QVariant> Router::pushPage(QUrl view, QObject *state)
{
    auto *page = new RoutePage({.view = std::move(view), .topLevel = true});
    page->setState(state);
    auto *answer = new PageResult;
    // Every page that leaves the stacks reports once, the router's end included.
    connect(page, &RoutePage::finished, answer, &PageResult::given);
    setStacks(m_shellPages.pages(), m_topPages.pages() + QList<RoutePage *>{page});
    const QVariant result = co_await awaitSignal(answer, &PageResult::given);
    answer->deleteLater();
    co_return result;
}

void Router::pop(const QVariant &result)
{
    if (!canPop())
        return;
    QList<RoutePage *> shell = m_shellPages.pages();
    QList<RoutePage *> top = m_topPages.pages();
    // The top stack loses its page first; a shell page closes only while no full-window page is
    // open. canPop means at least two pages, so one remains.
    RoutePage *closing = top.isEmpty() ? shell.takeLast() : top.takeLast();
    // The handler hears the pop before the stacks change, while its page is still current.
    if (auto *handler = dynamic_cast<PagePopHandler *>(closing->state()))
        handler->pagePopped();
    setStacks(shell, top, result);
}

void Router::back(const QString &fallback)
{
    if (canPop())
        pop();
    else
        go(fallback);
}

void Router::setStacks(const QList<RoutePage *> &shell, const QList<RoutePage *> &top,
                       const QVariant &popResult)
{
    // Pages in the old stacks that are in neither new stack are closed; a page that only moves
    // between stacks stays open.
    const QList<RoutePage *> before = m_shellPages.pages() + m_topPages.pages();
    m_shellPages.setPages(shell);
    m_topPages.setPages(top);
    QList<RoutePage *> closed;
    for (RoutePage *page : before) {
        if (!shell.contains(page) && !top.contains(page))
            closed.append(page);
    }
    RoutePage *shown = currentPage();
    if (shown != m_shownPage) {
        // A page that is closing is not told it is hidden, so a closed page hears nothing more.
        if (m_shownPage && !closed.contains(m_shownPage.data()))
            tellShown(m_shownPage, false);
        m_shownPage = shown;
        if (shown)
            tellShown(shown, true);
    }
    emit changed();
    // Whoever awaits a closed page continues only once the stacks are settled.
    for (RoutePage *page : std::as_const(closed)) {
        // Every page closed by this call gets popResult, and deletion waits for the event loop, so
        // code still holding the page during this call sees a live object.
        page->finish(popResult);
        page->deleteLater();
    }
}

void Router::tellShown(RoutePage *page, bool shown)
{
    if (auto *handler = dynamic_cast<PageShownHandler *>(page->state()))
        handler->pageShownChanged(shown);
}

void Router::reevaluate()
{
    const QString current = location();
    // Empty when no page has a location, such as before start(), so there is nothing to re-check.
    if (current.isEmpty())
        return;
    const std::optional<RouteLocation> target = resolve(RouteLocation::parse(current));
    // Only a redirect replaces the pages; a location that still passes the guard keeps its stacks
    // as they are.
    if (target && target->text != current)
        showAlone(*target, {});
}

#include "router.moc"
