#pragma once

#include "providers/async_holder.h"
#include "providers/provider_lease.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariant>

// What a page view binds to for one asynchronous holder. The page state owns it; its lease keeps
// the holder alive until the page goes. An empty lease shows neither value nor loading.
class AsyncHolderView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page state that watches the holder")
    // The last good value; undefined before the first.
    Q_PROPERTY(QVariant value READ value NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // Empty when the last run did not fail.
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    explicit AsyncHolderView(ProviderLease<AsyncHolder> lease, QObject *parent = nullptr);

    QVariant value() const;
    bool loading() const;
    QString error() const;

    // Fetches again, keeping the shown value until the answer.
    Q_INVOKABLE void reload();

signals:
    void changed();

private:
    ProviderLease<AsyncHolder> m_lease;
    // Declared after the lease: stops before the holder is released.
    AsyncHolder::Listening m_listening;
};
