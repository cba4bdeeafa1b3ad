#pragma once

#include "screens/chat/chat_screen.h"

#include <QSignalSpy>

// A conversation page's reveal requests from its construction on. When the database answers
// before the load awaits it, the load reaches its first reveal inside the constructor, before any
// spy listens; that request is still pending when the page is handed over, so it counts too.
class RevealCount
{
public:
    explicit RevealCount(ChatScreenState &page)
        : m_beforeListening(page.timeline()->revealPending() ? 1 : 0),
          m_spy(page.timeline(), &ChatTimeline::revealRequested)
    {}

    qsizetype size() const { return m_beforeListening + m_spy.size(); }

private:
    const qsizetype m_beforeListening;
    QSignalSpy m_spy;
};
