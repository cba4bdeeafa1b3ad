#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

// The emojis chosen in the picker during this run, the latest first, each once. They are not
// stored: the next run starts without them.
class EmojiRecents : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr int limit = 28;

    static EmojiRecents &instance();
    // The same instance for QML, owned by C++.
    static EmojiRecents *create(QQmlEngine *, QJSEngine *);

    using QObject::QObject;

    QStringList emojis() const { return m_emojis; }
    void record(const QString &emoji);

signals:
    void changed();

private:
    QStringList m_emojis;
};
