#pragma once

// A page state that hears when its page is popped (a back action, Escape, `Router::pop`), just
// before the page goes. A page that another navigation removes hears nothing.
class PagePopHandler
{
public:
    virtual ~PagePopHandler() = default;
    virtual void pagePopped() = 0;
};
