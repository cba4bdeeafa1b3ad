/*
 * Wraps one SQLite connection: opening it in WAL mode with foreign keys on, and running plain SQL,
 * transactions and schema queries. It keeps the text and extended code of the last failure.
 * Statements come from prepare and share the connection. Failures of open, exec and prepare land
 * in m_error and m_errorCode, which errorText and failedForNow read. The connection closes when
 * the object is destroyed or reopened.
 */
#include "services/store/database/sqlite_database.h"

#include <sqlite3.h>

SqliteDatabase::~SqliteDatabase()
{
    close();
}

bool SqliteDatabase::open(const QString &path)
{
    // Opening again first closes any earlier connection, so one object never holds two.
    close();
    m_path = path;
    const QByteArray file = path.toUtf8();
    if (sqlite3_open_v2(file.constData(), &m_connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 usually hands back a handle even on failure; fail reads its message
        // before close releases it.
        fail();
        close();
        return false;
    }
    // Waits up to 5000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(m_connection, 5000);
    // A file that is no database shows itself at the first read.
    if (!exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !exec(QStringLiteral("PRAGMA foreign_keys=ON"))) {
        const QString error = m_error;
        const int code = m_errorCode;
        close();
        m_error = error;
        m_errorCode = code;
        return false;
    }
    return true;
}

bool SqliteDatabase::failedForNow() const
{
    // m_errorCode holds an extended code whose low byte is the primary one, so e.g.
    // SQLITE_IOERR_READ counts as SQLITE_IOERR. Codes caused by the file's content fall to the
    // default and count as lasting.
    switch (m_errorCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_NOMEM:
    case SQLITE_INTERRUPT:
    case SQLITE_PROTOCOL:
        return true;
    default:
        return false;
    }
}

void SqliteDatabase::noteFailure(const QString &text)
{
    m_error = text;
    // Without a connection there is no code to read, so SQLITE_NOMEM is recorded.
    m_errorCode = m_connection ? sqlite3_extended_errcode(m_connection) : SQLITE_NOMEM;
}

void SqliteDatabase::close()
{
    if (m_connection)
        sqlite3_close_v2(m_connection);
    m_connection = nullptr;
}

SqliteStatement SqliteDatabase::prepare(const QString &sql)
{
    SqliteStatement statement(m_connection, sql);
    if (!statement.isValid())
        noteFailure(statement.errorText());
    return statement;
}

bool SqliteDatabase::exec(const QString &sql)
{
    if (!m_connection)
        return false;
    char *message = nullptr;
    // sqlite3_exec runs every statement in the text. Its message is allocated by SQLite and freed
    // with sqlite3_free, and the connection's own message is used when none was given.
    if (sqlite3_exec(m_connection, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        noteFailure(QString::fromUtf8(message ? message : sqlite3_errmsg(m_connection)));
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool SqliteDatabase::transaction(const std::function<bool()> &work)
{
    // IMMEDIATE takes the write lock at the start, so a busy database fails here before work runs.
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    if (work() && exec(QStringLiteral("COMMIT")))
        return true;
    // ROLLBACK would overwrite the error left by work or COMMIT, so that error is saved and
    // restored around it.
    const QString error = m_error;
    const int code = m_errorCode;
    exec(QStringLiteral("ROLLBACK"));
    m_error = error;
    m_errorCode = code;
    return false;
}

int SqliteDatabase::userVersion()
{
    SqliteStatement statement = prepare(QStringLiteral("PRAGMA user_version"));
    if (statement.next())
        return int(statement.integer(0));
    if (statement.failed())
        noteFailure(statement.errorText());
    // -1 means the version could not be read; a fresh database reports 0.
    return -1;
}

bool SqliteDatabase::setUserVersion(int version)
{
    // PRAGMA takes no parameters; the value is an int, never outside text.
    return exec(QStringLiteral("PRAGMA user_version=%1").arg(version));
}

bool SqliteDatabase::hasColumn(const QString &table, const QString &column)
{
    SqliteStatement statement =
        prepare(QStringLiteral("SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2"));
    statement.bindText(1, table).bindText(2, column);
    // True only when a matching row exists; a failed lookup also gives false.
    return statement.next();
}

bool SqliteDatabase::hasTable(const QString &table)
{
    SqliteStatement statement =
        prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1"));
    statement.bindText(1, table);
    return statement.next();
}

QString SqliteDatabase::integrityCheck()
{
    SqliteStatement statement = prepare(QStringLiteral("PRAGMA quick_check"));
    // Without a row this returns the error of prepare or the step, or else the last recorded
    // error. Only the first result row is ever read.
    if (!statement.next())
        return statement.failed() ? statement.errorText() : m_error;
    return statement.text(0);
}

bool SqliteDatabase::fail()
{
    // Returns false so a caller can record the failure and return in one statement.
    noteFailure(m_connection ? QString::fromUtf8(sqlite3_errmsg(m_connection))
                             : QStringLiteral("out of memory"));
    return false;
}
