/*
 * Checks where AppFoldersService puts the data folder and what permissions it gives it, with
 * XDG_DATA_HOME pointed at a fresh temporary folder. One row lets the service create the folder;
 * the other creates it first with read and enter rights for group and others and expects the
 * service's info message about that. In both rows the folder must end up at the organization and
 * application path with no group or other rights and with full owner rights.
 */
#include "services/app_folders_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every group and other bit; a folder passes when its permissions ANDed with this mask are empty.
const QFileDevice::Permissions groupAndOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

// The folders of the user's files: the data folder holds the caches and is the user's alone.
class TestAppFolders : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // These names form the last two parts of the expected path, "vardel/lumtra".
        QCoreApplication::setOrganizationName(QStringLiteral("vardel"));
        QCoreApplication::setApplicationName(QStringLiteral("lumtra"));
    }

    void theDataFolderIsOwnerOnly_data()
    {
        QTest::addColumn<bool>("existsOpen");
        QTest::newRow("made at the first start") << false;
        QTest::newRow("found open to others") << true;
    }

    void theDataFolderIsOwnerOnly()
    {
        QFETCH(bool, existsOpen);
        QTemporaryDir home;
        // A separate temporary home for each row keeps the real data folder untouched, and
        // QTemporaryDir removes it when the row ends.
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
        const QString data = home.filePath(QStringLiteral("vardel/lumtra"));
        if (existsOpen) {
            QVERIFY(QDir().mkpath(data));
            // rwxr-xr-x: group and others can read and enter the folder, but cannot write to it.
            QVERIFY(QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                    QFileDevice::ExeOther));
            // QTest fails the row if this message is not logged, so the service must report the
            // open folder as well as closing it.
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral(
                                                "^\\[AppFolders\\] the data folder was open to others")));
        }

        AppFoldersService folders;
        QCOMPARE(folders.dataFolder(), data);
        QCOMPARE(QFile::permissions(data) & groupAndOthers, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(data).testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner));
    }
};

QTEST_GUILESS_MAIN(TestAppFolders)
#include "tst_app_folders.moc"
