/*
 * Backs the preferences with one in-memory hash; load() reads nothing and only counts its calls.
 */
#include "memory_preferences.h"

QCoro::Task<> MemoryPreferences::load()
{
    ++loadCount;
    co_return;
}

QVariant MemoryPreferences::value(const QString &key) const
{
    return m_values.value(key);
}

void MemoryPreferences::setValue(const QString &key, const QVariant &value)
{
    // A value that isStorable rejects is dropped, and any earlier value under that key stays in
    // place.
    if (isStorable(value))
        m_values.insert(key, value);
}

void MemoryPreferences::remove(const QString &key)
{
    m_values.remove(key);
}

void MemoryPreferences::clear()
{
    m_values.clear();
}

QStringList MemoryPreferences::keys() const
{
    return m_values.keys();
}
