/*
 * Exposes one leased holder to QML: each read is passed on to the holder, and every change the
 * holder reports is emitted again as changed.
 */
#include "providers/async_holder_view.h"

AsyncHolderView::AsyncHolderView(ProviderLease<AsyncHolder> lease, QObject *parent)
    : QObject(parent), m_lease(std::move(lease))
{
    if (m_lease)
        m_listening = m_lease->listen([this] { emit changed(); });
}

QVariant AsyncHolderView::value() const
{
    return m_lease ? m_lease->variantValue() : QVariant();
}

bool AsyncHolderView::loading() const
{
    return m_lease && m_lease->loading();
}

QString AsyncHolderView::error() const
{
    // A run that did not fail, or an empty lease, gives the empty string.
    return m_lease ? m_lease->error().value_or(QString()) : QString();
}

void AsyncHolderView::reload()
{
    if (m_lease)
        m_lease->invalidate();
}
