/*
 * Wraps one prepared statement of a connection. The constructor prepares it, bind methods set
 * 1-based parameters and chain, next steps through rows and exec runs to the end, and the column
 * readers convert the current row. Errors never throw: a failing prepare or step leaves SQLite's
 * message in m_error, which failed reports. A statement that did not prepare turns every bind,
 * step and reset into a no-op.
 */
#include "services/store/database/sqlite_statement.h"

#include <sqlite3.h>

SqliteStatement::SqliteStatement(sqlite3 *connection, const QString &sql) : m_connection(connection)
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(connection, text.constData(), int(text.size()), &m_statement, nullptr) !=
        SQLITE_OK) {
        noteError();
        // Clearing the handle keeps isValid false after any failed prepare.
        m_statement = nullptr;
    }
}

SqliteStatement::~SqliteStatement()
{
    // Finalizing a null handle does nothing, so moved-from and unprepared statements need no
    // check.
    sqlite3_finalize(m_statement);
}

SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : m_connection(other.m_connection), m_statement(other.m_statement), m_error(std::move(other.m_error))
{
    // The source gives up its handle so that only one object finalizes it.
    other.m_statement = nullptr;
}

SqliteStatement &SqliteStatement::bind(int position, const QVariant &value)
{
    // Both an invalid and a null QVariant bind SQL NULL.
    if (!value.isValid() || value.isNull())
        return bindNull(position);
    switch (value.typeId()) {
    // Booleans and all integer kinds bind as 64-bit integers, true as 1. Any other type outside
    // Double binds the text QVariant::toString gives.
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return bindInt(position, value.toLongLong());
    case QMetaType::Double:
        if (m_statement)
            sqlite3_bind_double(m_statement, position, value.toDouble());
        return *this;
    default:
        return bindText(position, value.toString());
    }
}

SqliteStatement &SqliteStatement::bindText(int position, const QString &value)
{
    if (m_statement) {
        const QByteArray text = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes now, since the QByteArray is freed when
        // this block ends.
        sqlite3_bind_text(m_statement, position, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    return *this;
}

SqliteStatement &SqliteStatement::bindInt(int position, qint64 value)
{
    if (m_statement)
        sqlite3_bind_int64(m_statement, position, value);
    return *this;
}

SqliteStatement &SqliteStatement::bindNull(int position)
{
    if (m_statement)
        sqlite3_bind_null(m_statement, position);
    return *this;
}

bool SqliteStatement::next()
{
    if (!m_statement)
        return false;
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    // SQLITE_DONE ends the rows without an error. Any other code stores the connection's message,
    // which stays until exec clears it.
    if (result != SQLITE_DONE)
        noteError();
    return false;
}

bool SqliteStatement::exec()
{
    // A statement that did not prepare keeps the reason.
    if (!m_statement)
        return false;
    // Clearing first keeps an error left by an earlier step from failing this run.
    m_error.clear();
    while (next()) {
    }
    const bool ok = !failed();
    // Resetting also clears the bindings, so the next run starts with every parameter NULL.
    reset();
    return ok;
}

void SqliteStatement::reset()
{
    if (!m_statement)
        return;
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

int SqliteStatement::columnCount() const
{
    return m_statement ? sqlite3_column_count(m_statement) : 0;
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

QString SqliteStatement::text(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    // The byte count is read after sqlite3_column_text so it measures that UTF-8 text. A NULL
    // column gives a null pointer and an empty string.
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column)) : QString();
}

qint64 SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double SqliteStatement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QVariant SqliteStatement::value(int column) const
{
    // BLOB columns fall to the default and come back as text.
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return integer(column);
    case SQLITE_FLOAT:
        return real(column);
    case SQLITE_NULL:
        return {};
    default:
        return text(column);
    }
}

void SqliteStatement::noteError()
{
    m_error = QString::fromUtf8(sqlite3_errmsg(m_connection));
}
