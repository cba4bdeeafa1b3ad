#pragma once

#include "api/owned_reply.h"

#include <vector>

class QNetworkAccessManager;
class TestServer;

// Qt tries a request again when the server drops its connection, but only while that connection
// has tries left, and they come back only with a complete answer on it. A drop it does not try
// again ends every request still queued for the host with "Connection closed", though none of them
// was sent. This sets that scene up on the double: every connection of the manager to the host is
// busy, one of them without tries left, and a request the double drops waits first in the queue.
// A request queued after `fill()` is ended so once `release()` frees the connection.
class DroppedConnectionQueue
{
public:
    DroppedConnectionQueue(TestServer &server, QNetworkAccessManager &network);
    ~DroppedConnectionQueue();
    DroppedConnectionQueue(const DroppedConnectionQueue &) = delete;
    DroppedConnectionQueue &operator=(const DroppedConnectionQueue &) = delete;

    // False when the scene did not come about in time.
    [[nodiscard]] bool fill();
    // Frees the spent connection: the dropped request takes it and the double drops it.
    void release();
    // Whether the dropped request ended as a drop: the scene really came about.
    [[nodiscard]] bool droppedAsExpected() const;

private:
    OwnedReply hold();

    TestServer &m_server;
    QNetworkAccessManager &m_network;
    std::vector<OwnedReply> m_holding;
    OwnedReply m_dropped;
};
