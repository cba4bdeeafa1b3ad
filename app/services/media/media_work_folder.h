#pragma once

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>

// The program's own folder for transcoded copies, fitted images and voice recordings on their
// way to the server. Unlike the shared temporary folder only the user can enter it.
// Hands out file names that no other upload of this run is using.
class MediaWorkFolder : public QObject
{
    Q_OBJECT
public:
    // `path` empty or relative: no folder, every reservation fails.
    explicit MediaWorkFolder(QString path, QObject *parent = nullptr);

    QString path() const { return m_path; }

    // A free path "<stem>.<suffix>" in the folder, or "<stem>-2.<suffix>", "-3", ... when that
    // name exists or is reserved (no dot for an empty suffix). Creates the folder (owner-only) on first use
    // and then removes files older than `leftoverAge` that an earlier run left behind. Empty when the folder
    // cannot be created.
    QCoro::Task<QString> reserve(QString stem, QString suffix);
    // Deletes the file (failures ignored) and frees its name.
    QCoro::Task<> release(QString path);

    static constexpr std::chrono::hours leftoverAge{24};

private:
    QString m_path;
    QSet<QString> m_reserved;
    bool m_prepared = false;
};
