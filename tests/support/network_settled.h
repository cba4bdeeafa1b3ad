#pragma once

class QNetworkAccessManager;

// True once none of the requests `network` sent is still on its way: each has its answer. A test
// waits for it before it resets the double, so a request of the last case cannot land in the next.
bool networkSettled(const QNetworkAccessManager &network);
// Waits until `network` has settled, at most `timeoutMs`; false when requests are still out then.
bool waitForNetworkSettled(const QNetworkAccessManager &network, int timeoutMs = 30000);
