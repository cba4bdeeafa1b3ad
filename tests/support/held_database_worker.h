#pragma once

#include "services/store/database/database_worker.h"

#include <QCoroTask>
#include <QSemaphore>

// Holds the program's one database worker until `release`, so that nothing a page asks of its
// stores is answered before the test is ready for it (an answer already there is taken at once).
class HeldDatabaseWorker
{
public:
    HeldDatabaseWorker()
        : m_holding(DatabaseWorker::instance().run([this] {
              m_gate.acquire();
              return true;
          }))
    {}
    ~HeldDatabaseWorker()
    {
        release();
        QCoro::waitFor(std::move(m_holding));
    }
    HeldDatabaseWorker(const HeldDatabaseWorker &) = delete;
    HeldDatabaseWorker &operator=(const HeldDatabaseWorker &) = delete;

    // Lets the worker go on; what waited is answered from the event loop.
    void release()
    {
        if (!m_released) {
            m_released = true;
            m_gate.release();
        }
    }

private:
    QSemaphore m_gate;
    bool m_released = false;
    QCoro::Task<bool> m_holding;
};
