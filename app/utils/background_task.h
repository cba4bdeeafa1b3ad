#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <type_traits>

// Runs `work` on a thread of `pool` and hands its result back as a future that a coroutine can
// co_await (QCoroFuture); the coroutine resumes on its own thread. Keeps disk and image work off
// the UI thread. `work` must not touch QObjects of other threads.
// Keep the future in a named variable and co_await that: g++ 12 destroys a lambda (or braced
// aggregate) temporary that sits inside a co_await expression twice.
template <typename Work>
QFuture<std::invoke_result_t<Work>> runInBackground(Work work,
                                                    QThreadPool *pool = QThreadPool::globalInstance())
{
    using Result = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    pool->start([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}
