#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QThreadPool>
#include <QtConcurrent>

#include <type_traits>

// The one background thread that runs every SQLite call of the program, one job after another
// in the order they were handed in. Callers on the UI thread await the result without blocking.
class DatabaseWorker
{
public:
    DatabaseWorker();
    ~DatabaseWorker();

    // Started on first use, kept for the whole run.
    // Defined in app/app/app_wiring.cpp.
    static DatabaseWorker &instance();

    // Runs `job` on the worker thread; the job must not touch UI-thread objects.
    template <typename Job> QCoro::Task<std::invoke_result_t<Job>> run(Job job)
    {
        // Named, not a temporary of the co_await: g++ 12 destroys such temporaries twice.
        auto future = QtConcurrent::run(&m_thread, std::move(job));
        co_return co_await future;
    }

    // Blocks until every job handed in so far has finished (tests, shut-down).
    void waitForIdle();

private:
    QThreadPool m_thread;
};
