#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>

class MapBridge;

// Stands in for the map page of a bridge: keeps every command and answers it at once, with the
// error set for its op, or not at all while `holding`.
class MapPageStub : public QObject
{
    Q_OBJECT
public:
    explicit MapPageStub(MapBridge &bridge);

    // The page loaded, the map exists and its style is on it.
    void open();
    QStringList ops() const;
    // Answers the command held longest with `error` (empty: it worked).
    void answerHeld(const QString &error = {});

    QList<QJsonObject> commands;
    // Op ("addImage") -> the error its commands end with.
    QHash<QString, QString> errors;
    bool holding = false;

private:
    MapBridge &m_bridge;
    QList<int> m_held;
};
