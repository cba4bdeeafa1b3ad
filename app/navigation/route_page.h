#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>

// One page that the router built for a location, or that a caller pushed without one: the view
// to show, the page's state handed to that view, and the inputs the location gave. Pages with
// the same path are the same page.
class RoutePage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Pages are built by the router")
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(QString path READ path CONSTANT)
    Q_PROPERTY(QUrl view READ view CONSTANT)
    Q_PROPERTY(QObject *state READ state CONSTANT)
    Q_PROPERTY(QVariantMap inputs READ inputs NOTIFY locationChanged)
    Q_PROPERTY(bool topLevel READ topLevel CONSTANT)
    Q_PROPERTY(bool hasLocation READ hasLocation CONSTANT)

public:
    struct PageInfo
    {
        QString location;
        QString path;
        QUrl view;
        bool topLevel = false;
        QVariantMap inputs;
    };

    explicit RoutePage(PageInfo info, QObject *parent = nullptr);

    QString location() const { return m_page.location; }
    QString path() const { return m_page.path; }
    QUrl view() const { return m_page.view; }
    QObject *state() const { return m_state; }
    QVariantMap inputs() const { return m_page.inputs; }
    bool topLevel() const { return m_page.topLevel; }
    // False for a page pushed as a view with its state.
    bool hasLocation() const { return !m_page.path.isEmpty(); }

    // Takes ownership of the page's state.
    void setState(QObject *state);
    // A navigation to the same path with another query keeps the page and its state.
    void update(const QString &location, const QVariantMap &inputs);
    // The page has left the router's stacks, with the result of the pop that closed it or none.
    void finish(const QVariant &result);

signals:
    void locationChanged();
    void finished(const QVariant &result);

private:
    PageInfo m_page;
    QObject *m_state = nullptr;
};
