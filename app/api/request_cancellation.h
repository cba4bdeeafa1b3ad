#pragma once

#include <functional>
#include <memory>

class QObject;

// Lets whoever starts requests abort them later. Copies share one state: the caller keeps one,
// hands copies to its requests, and one cancel() aborts them all.
class RequestCancellation
{
public:
    RequestCancellation();

    void cancel() const;
    bool isCancelled() const;

    // Runs `abort` when cancel() is called later, unless `context` is gone by then.
    void whenCancelled(const QObject *context, std::function<void()> abort) const;

private:
    class State;
    std::shared_ptr<State> m_state;
};
