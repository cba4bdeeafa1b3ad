#include "services/url_opener_service.h"

#include <QDebug>
#include <QProcess>

// Through the desktop's handler, started with an argument list. Not through QDesktopServices:
// when it finds no browser it prints a warning with the whole address, and a sign-in address
// carries the attempt's state. The handler is watched to its end: when it finds no browser it
// only says so in its exit code.
bool UrlOpenerService::openUrl(const QUrl &url, std::function<void()> failed)
{
    auto *opener = new QProcess(this);
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({url.toString(QUrl::FullyEncoded)});
    // A browser it starts may inherit the channels and outlive it.
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    const QString scheme = url.scheme();
    connect(opener, &QProcess::finished, this,
            [opener, scheme, failed = std::move(failed)](int exitCode, QProcess::ExitStatus status) {
                opener->deleteLater();
                if (status == QProcess::NormalExit && exitCode == 0)
                    return;
                qDebug().noquote() << "[UrlOpener] the desktop handler ended with" << exitCode << "for a"
                                   << scheme << "address";
                if (failed)
                    failed();
            });
    opener->start();
    if (opener->waitForStarted())
        return true;
    qDebug().noquote() << "[UrlOpener] no desktop handler could be started for a" << scheme << "address";
    delete opener;
    return false;
}

// A handler still running at quit ends with the program; a browser it started runs on.
UrlOpenerService::~UrlOpenerService()
{
    for (QProcess *opener : findChildren<QProcess *>()) {
        opener->disconnect(this);
        opener->kill();
        opener->waitForFinished(1000);
    }
}
