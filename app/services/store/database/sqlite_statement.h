#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// A prepared statement. Values are bound, never spliced into the SQL text.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3 *connection, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&other) = delete;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    bool isValid() const { return m_statement != nullptr; }
    QString errorText() const { return m_error; }

    // Positions count from 1, as in SQL. An invalid QVariant binds NULL.
    SqliteStatement &bind(int position, const QVariant &value);
    SqliteStatement &bindText(int position, const QString &value);
    SqliteStatement &bindInt(int position, qint64 value);
    SqliteStatement &bindNull(int position);

    // True while a row is available; false at the end or on an error (see `failed`).
    bool next();
    // Runs a statement that returns no rows; false on an error.
    bool exec();
    bool failed() const { return !m_error.isEmpty(); }
    // Makes the statement ready for new bindings.
    void reset();

    int columnCount() const;
    bool isNull(int column) const;
    QString text(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QVariant value(int column) const;

private:
    void noteError();

    sqlite3 *m_connection;
    sqlite3_stmt *m_statement = nullptr;
    QString m_error;
};
