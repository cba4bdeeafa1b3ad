#pragma once

#include <QObject>

// The call page on screen as the call session sees it: started when it is shown, hung up when
// the account signs out.
class CallPage : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void start() = 0;
    virtual bool inCall() const = 0;
    virtual void hangUp() = 0;
};
