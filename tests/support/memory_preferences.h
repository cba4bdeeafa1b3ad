/*
 * Declares a preferences store whose values live only in a hash for the object's life; each load()
 * call raises loadCount, which tests read.
 */
#pragma once

#include "platform/preferences.h"

#include <QHash>

// Preferences held in memory only, for tests of library code.
class MemoryPreferences : public Preferences
{
    Q_OBJECT
public:
    using Preferences::Preferences;

    QCoro::Task<> load() override;
    QVariant value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;
    void clear() override;
    QStringList keys() const override;

    int loadCount = 0;

private:
    QHash<QString, QVariant> m_values;
};
