#pragma once

#include "navigation/page_presenters.h"
#include "navigation/route_location.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

class Router;

enum class RouteKind {
    // Shown in the desktop shell's centre; the shell stays.
    Shell,
    // A full-window page above the shell.
    TopLevel,
};

// What a location offers a page: decoded path parameters and query values, and the navigation's
// extra value when it is a text.
struct RouteParams
{
    QHash<QString, QString> path;
    QHash<QString, QString> query;
    std::optional<QString> extra;

    std::optional<QString> queryValue(const QString &key) const;
};

struct RouteDefinition
{
    // "/chat/:chatId/detail": ":name" segments are path parameters.
    QString pattern;
    RouteKind kind = RouteKind::Shell;
    // Shown without a session: the sign-in guard lets it through.
    bool isPublic = false;
    // The QML view; it declares `required property <State> state`.
    QUrl view;
    // The page's inputs, by name; an absent input is left out.
    std::function<QVariantMap(const RouteParams &)> inputs;
    // The page's state, made from its inputs; the page owns it.
    std::function<QObject *(const QVariantMap &inputs, Router &router, const PagePresenters &presenters)>
        makeState;
};

struct RouteMatch
{
    const RouteDefinition *route = nullptr;
    QVariantMap inputs;
};

// Locations and the page each builds; the first route whose pattern fits a location wins.
class RouteTable
{
public:
    explicit RouteTable(QList<RouteDefinition> routes);

    std::optional<RouteMatch> match(const RouteLocation &location, const std::optional<QString> &extra) const;
    const QList<RouteDefinition> &routes() const { return m_routes; }

private:
    QList<RouteDefinition> m_routes;
};
