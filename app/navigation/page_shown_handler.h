#pragma once

// A page state that hears when its page becomes the one on screen and when another page comes
// over it (a pushed page, or a shell page above it). A page that closes hears nothing more.
class PageShownHandler
{
public:
    virtual ~PageShownHandler() = default;
    virtual void pageShownChanged(bool shown) = 0;
};
