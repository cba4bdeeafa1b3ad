#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>

class Router;

// The state of a page that a later part of the program fills: it knows its name and its inputs,
// and shows a hint text in the middle where the page has one.
class PlaceholderScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route table")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(QVariantMap inputs READ inputs CONSTANT)
    Q_PROPERTY(bool showBack READ showBack NOTIFY showBackChanged)

public:
    struct PageInfo
    {
        QString name;
        QString hint;
        bool topLevel = false;
        QVariantMap inputs;
    };

    PlaceholderScreenState(PageInfo info, Router &router, QObject *parent = nullptr);

    QString name() const { return m_page.name; }
    QString hint() const { return m_page.hint; }
    QVariantMap inputs() const { return m_page.inputs; }
    // A full-window page offers a way back while there is a page below it.
    bool showBack() const;

    Q_INVOKABLE void back();

signals:
    void showBackChanged();

private:
    PageInfo m_page;
    QPointer<Router> m_router;
};
