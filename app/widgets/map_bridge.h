#pragma once

#include "widgets/map_controller.h"
#include "widgets/map_geometry.h"
#include "widgets/map_settings.h"

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QQmlEngine>
#include <QUrl>

#include <memory>

class MapEnvironment;

// The controller of one map view. Each call becomes a numbered command for the map page and ends
// with the page's answer; the page's reports come out as the controller's signals. The page
// reaches this object, and only this one, over the web channel.
class MapBridge : public MapController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page that shows the map")
    // Why the map cannot be shown; empty while it can.
    Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)
    Q_PROPERTY(QUrl pageUrl READ pageUrl CONSTANT)

public:
    struct Options
    {
        QUrl styleUrl;
        MapCamera camera;
        MapSettings settings;
    };

    // The source and the layer that hold every symbol.
    static constexpr const char *symbolsId = "lumtra-symbols";

    MapBridge(MapEnvironment &environment, Options options, QObject *parent = nullptr);
    ~MapBridge() override;

    MapEnvironment &environment() const { return m_environment; }
    QString failure() const { return m_failure; }
    static QUrl pageUrl();

    QCoro::Task<MapCallError> setSymbolIconsOverlap(bool overlap) override;
    QCoro::Task<MapCallError> removeLayer(QString id) override;
    QCoro::Task<MapCallError> removeSource(QString id) override;
    QCoro::Task<MapCallError> addGeoJsonSource(QString id, QJsonObject featureCollection) override;
    QCoro::Task<MapCallError> addLineLayer(MapLineLayer layer) override;
    QCoro::Task<MapCallError> addCircleLayer(MapCircleLayer layer) override;
    QCoro::Task<MapCallError> addImage(QString name, QByteArray png) override;
    QCoro::Task<MapCallError> removeImage(QString name) override;
    QCoro::Task<ApiResult<int>> addSymbol(MapSymbol symbol) override;
    QCoro::Task<MapCallError> removeSymbol(int handle) override;
    QCoro::Task<MapCallError> removeAllSymbols() override;
    QCoro::Task<MapCallError> animateCamera(MapCamera camera) override;
    QCoro::Task<MapCallError> animateCameraToBounds(MapBounds bounds, double margin) override;
    QCoro::Task<MapCallError> release() override;

    // From the page: it is ready for commands.
    Q_INVOKABLE void pageReady();
    // From the page: command `id` ended, with an empty error when it worked.
    Q_INVOKABLE void answer(int id, const QString &error);
    Q_INVOKABLE void reportStyleLoaded();
    Q_INVOKABLE void reportPointer(bool down);
    Q_INVOKABLE void reportSymbolTap(int handle);
    Q_INVOKABLE void reportCamera(double latitude, double longitude, double zoom, double tilt,
                                  double bearing);
    // An error the map reported outside any command; `sourceId` names the source it concerns.
    Q_INVOKABLE void reportError(const QString &message, const QString &sourceId);
    // From the page: the map needs `url` (its style, a source, tile, sprite or glyph range). The
    // program fetches it and answers with `resourceFetched` under the same id.
    Q_INVOKABLE void fetch(int id, const QString &url);
    // From the page: the map no longer needs fetch `id`.
    Q_INVOKABLE void cancelFetch(int id);

    // From the web view around the page: a line of the page's console.
    Q_INVOKABLE void reportConsoleMessage(const QString &message);
    // Whether the view may go to `url`; a clicked link leaves through the URL opener instead.
    Q_INVOKABLE bool acceptNavigation(const QUrl &url, bool linkClicked);
    Q_INVOKABLE void openLink(const QUrl &url);
    // A load of the view failed; when it was the map page, the map cannot be shown.
    Q_INVOKABLE void reportLoadFailed(const QUrl &url, const QString &error);
    // The page's process ended: the map cannot be shown.
    Q_INVOKABLE void reportPageEnded();
    // The web view is gone; a new one starts the map again.
    Q_INVOKABLE void reportPageClosed();

signals:
    // A command for the page: {"id": n, "op": name, "args": {...}}.
    void command(const QJsonObject &command);
    // A fetch's end for the page: {"id": n, "error": text, "status": n} or {"id": n, "body": base64,
    // "cacheControl": text, "expires": text}.
    void resourceFetched(const QJsonObject &answer);
    void failureChanged();

private:
    struct Waiting;
    class AnswerAwaiter;

    QString refusal() const;
    AnswerAwaiter send(const QString &op, const QJsonObject &args);
    QCoro::Task<MapCallError> call(QString op, QJsonObject args);
    QCoro::Task<MapCallError> sendSymbols();
    QCoro::Task<> prepareStyle();
    QJsonObject createArgs() const;
    void mapCreated(const QString &error);
    void finishWaiting(const QString &error);
    void fail(const QString &reason);
    void cancelFetches();

    MapEnvironment &m_environment;
    Options m_options;
    QString m_failure;
    bool m_pageReady = false;
    bool m_created = false;
    bool m_styleLoaded = false;
    bool m_released = false;
    int m_lastCommandId = 0;
    int m_createCommandId = 0;
    QHash<int, std::shared_ptr<Waiting>> m_waiting;
    QMap<int, MapSymbol> m_symbols;
    // The page's fetches in flight: its id, the fetcher's id.
    QHash<int, quint64> m_fetches;
    int m_lastSymbolHandle = 0;
};
