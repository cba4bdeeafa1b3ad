/*
 * Builds a state on the test server double where every connection of the network manager to its
 * host is busy, and a request the double drops waits first in the queue. fill() opens five
 * requests that the double answers late. It then sends one request the double drops and checks
 * that it failed with RemoteHostClosedError. It holds one more connection and finally queues the
 * request to be dropped. release() aborts the last held reply so the queued request can run, and
 * droppedAsExpected() checks how it ended; the destructor aborts every held reply.
 */
#include "dropped_connection_queue.h"

#include "test_server.h"

#include <QNetworkAccessManager>
#include <QTest>

namespace {

const QString heldPath = QStringLiteral("/media/files/held.png");

// As many connections as Qt opens to one host.
constexpr int connectionsPerHost = 6;

// The waits are for the double's answers on a loaded machine.
constexpr int waitMs = 30000;

} // namespace

DroppedConnectionQueue::DroppedConnectionQueue(TestServer &server, QNetworkAccessManager &network)
    : m_server(server), m_network(network)
{}

DroppedConnectionQueue::~DroppedConnectionQueue()
{
    for (const OwnedReply &reply : m_holding)
        reply->abort();
}

OwnedReply DroppedConnectionQueue::hold()
{
    // The double's next answer for the held path is set before each get and delayed by 60 s, far
    // beyond any wait here, so the request keeps its connection busy.
    m_server.setNextAnswer({.path = heldPath, .delayMs = 60000});
    return OwnedReply(m_network.get(QNetworkRequest(QUrl(m_server.baseUrl() + heldPath))));
}

bool DroppedConnectionQueue::fill()
{
    const QUrl dropping(m_server.baseUrl() + QStringLiteral("/media/broken/reset/dropped.png"));
    // Runs connectionsPerHost - 1 = 5 times, leaving exactly one connection free for the dropping
    // request.
    for (int n = 1; n < connectionsPerHost; ++n)
        m_holding.push_back(hold());
    // Waiting until the double has seen all five held requests makes sure they occupy their
    // connections before the drop is sent.
    if (!QTest::qWaitFor([this] { return m_server.requests(heldPath).size() == connectionsPerHost - 1; },
                         waitMs))
        return false;
    // The last connection spends its tries on a drop, then is held too.
    const OwnedReply spending(m_network.get(QNetworkRequest(dropping)));
    if (!QTest::qWaitFor([&spending] { return spending->isFinished(); }, waitMs) ||
        spending->error() != QNetworkReply::RemoteHostClosedError)
        return false;
    // Only after the drop has finished is the sixth hold sent; the count of six then shows every
    // connection is busy.
    m_holding.push_back(hold());
    if (!QTest::qWaitFor([this] { return m_server.requests(heldPath).size() == connectionsPerHost; }, waitMs))
        return false;
    // With all six connections held, this request can only wait in the manager's queue.
    m_dropped.reset(m_network.get(QNetworkRequest(dropping)));
    return true;
}

void DroppedConnectionQueue::release()
{
    // The back of m_holding is the hold pushed after the drop, so aborting it frees that
    // connection.
    m_holding.back()->abort();
}

bool DroppedConnectionQueue::droppedAsExpected() const
{
    return QTest::qWaitFor([this] { return m_dropped->isFinished(); }, waitMs) &&
           m_dropped->error() == QNetworkReply::RemoteHostClosedError;
}
