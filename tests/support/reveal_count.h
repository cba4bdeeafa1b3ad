#pragma once

#include "screens/chat/chat_timeline.h"

#include <QSignalSpy>

// A conversation's reveal requests, counted from before its load starts: on a busy machine the
// database may answer before each wait of the load, so the whole load, every reveal included, can
// run inside the page's constructor.
class RevealCount
{
public:
    explicit RevealCount(ChatTimeline &timeline) : m_spy(&timeline, &ChatTimeline::revealRequested) {}

    qsizetype size() const { return m_spy.size(); }

private:
    QSignalSpy m_spy;
};
