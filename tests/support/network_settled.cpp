#include "network_settled.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <algorithm>

bool networkSettled(const QNetworkAccessManager &network)
{
    // Every reply is a child of the manager that made it until it is deleted.
    const QList<QNetworkReply *> replies = network.findChildren<QNetworkReply *>();
    return std::none_of(replies.cbegin(), replies.cend(),
                        [](const QNetworkReply *reply) { return reply->isRunning(); });
}

bool waitForNetworkSettled(const QNetworkAccessManager &network, int timeoutMs)
{
    return QTest::qWaitFor([&network] { return networkSettled(network); }, timeoutMs);
}
