/*
 * Listens to the bridge's commands, keeps each, and answers it at once with the error set for its
 * op, or holds its id for answerHeld.
 */
#include "map_page_stub.h"

#include "widgets/map_bridge.h"

MapPageStub::MapPageStub(MapBridge &bridge) : m_bridge(bridge)
{
    connect(&bridge, &MapBridge::command, this, [this](const QJsonObject &command) {
        commands.append(command);
        const int id = command.value(QStringLiteral("id")).toInt();
        if (holding) {
            m_held.append(id);
            return;
        }
        // An op with no entry in `errors` is answered with an empty string, meaning success.
        m_bridge.answer(id, errors.value(command.value(QStringLiteral("op")).toString()));
    });
}

void MapPageStub::open()
{
    m_bridge.pageReady();
    m_bridge.reportStyleLoaded();
}

QStringList MapPageStub::ops() const
{
    QStringList names;
    for (const QJsonObject &command : commands)
        names.append(command.value(QStringLiteral("op")).toString());
    return names;
}

void MapPageStub::answerHeld(const QString &error)
{
    // Held ids are answered oldest first; with none held, nothing happens.
    if (!m_held.isEmpty())
        m_bridge.answer(m_held.takeFirst(), error);
}
