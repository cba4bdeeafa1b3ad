#pragma once

#include "services/store/database/sqlite_statement.h"

#include <QString>

#include <functional>

struct sqlite3;

// One SQLite connection, opened and used on the database worker only.
class SqliteDatabase
{
public:
    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    // Opens (creating when missing) in write-ahead-log mode; false with `errorText` on failure.
    bool open(const QString &path);
    void close();
    bool isOpen() const { return m_connection != nullptr; }
    QString path() const { return m_path; }
    QString errorText() const { return m_error; }
    // True when the last failure came from the circumstances (a lock held elsewhere, a full
    // disk, a file out of reach) rather than from what the file holds.
    bool failedForNow() const;

    SqliteStatement prepare(const QString &sql);
    // Runs SQL without parameters (schema statements); false on an error.
    bool exec(const QString &sql);

    // Runs `work` inside one transaction; it commits when `work` returns true, else rolls back.
    bool transaction(const std::function<bool()> &work);

    int userVersion();
    bool setUserVersion(int version);
    bool hasColumn(const QString &table, const QString &column);
    bool hasTable(const QString &table);
    // "ok" when SQLite finds the file sound.
    QString integrityCheck();

private:
    bool fail();
    void noteFailure(const QString &text);

    sqlite3 *m_connection = nullptr;
    QString m_path;
    QString m_error;
    // SQLite's result code of the last failure.
    int m_errorCode = 0;
};
