/*
 * Builds typed reads and prefix-based listing and removal on the store's virtual primitives, plus
 * a shared test for which values may be stored.
 */
#include "platform/preferences.h"

#include <QDebug>

std::optional<QString> Preferences::getString(const QString &key) const
{
    const QVariant stored = value(key);
    // A stored value of another type, or a missing key, answers none rather than a converted
    // value.
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    return stored.toString();
}

std::optional<bool> Preferences::getBool(const QString &key) const
{
    const QVariant stored = value(key);
    if (stored.typeId() != QMetaType::Bool)
        return std::nullopt;
    return stored.toBool();
}

QStringList Preferences::keysWithPrefix(const QString &prefix) const
{
    QStringList matching;
    const QStringList all = keys();
    for (const QString &key : all) {
        if (key.startsWith(prefix))
            matching.append(key);
    }
    return matching;
}

void Preferences::removeWithPrefix(const QString &prefix)
{
    // Keys are collected first, so removing does not disturb the list being walked.
    const QStringList matching = keysWithPrefix(prefix);
    for (const QString &key : matching)
        remove(key);
}

bool Preferences::isStorable(const QVariant &value)
{
    const bool storable = value.typeId() == QMetaType::QString || value.typeId() == QMetaType::Bool;
    if (!storable)
        qWarning() << "[Preferences] refused a value of type" << value.typeName();
    return storable;
}
