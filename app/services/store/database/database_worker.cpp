#include "services/store/database/database_worker.h"

DatabaseWorker::DatabaseWorker()
{
    // One thread that never expires: jobs run strictly in order and connections stay on it.
    m_thread.setMaxThreadCount(1);
    m_thread.setExpiryTimeout(-1);
    m_thread.setObjectName(QStringLiteral("database"));
}

DatabaseWorker::~DatabaseWorker()
{
    m_thread.waitForDone();
}

void DatabaseWorker::waitForIdle()
{
    m_thread.waitForDone();
}
