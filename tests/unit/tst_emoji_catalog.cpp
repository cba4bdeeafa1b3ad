/*
 * Tests of the emoji picker's data. A build tool turns a Unicode emoji-test sample into a
 * tab-separated table, EmojiCatalog::read parses such tables, and EmojiCatalog::standard gives the
 * table built into the program. EmojiRecents keeps recently chosen emojis, and EmojiPickerState
 * shows recents and then each category through a list model. The tool test runs the tool as a
 * separate process writing into a temporary folder, then reads its output back through the same
 * reader the program uses. Picker tests hand one EmojiRecents object to the picker, so recording
 * into it changes what the picker's model shows straight away.
 */
#include "build_paths.h"
#include "data/emoji_catalog.h"
#include "theme/app_icons.h"
#include "widgets/emoji_picker.h"
#include "widgets/emoji_recents.h"

#include <QAbstractItemModelTester>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Category = EmojiCatalog::Category;

namespace {

// The red heart with its variation selector U+FE0F is the fully qualified form. The bare U+2764 is
// the unqualified form that the built table must not hold.
const QString heart = QStringLiteral("\u2764\uFE0F");

// The table the build's tool makes out of `source`, read back; none when the tool failed.
std::optional<QList<Category>> tableOf(const QString &source)
{
    // The temporary folder is removed when the function returns, after the table has been read
    // into memory.
    QTemporaryDir folder;
    const QString table = folder.filePath(QStringLiteral("emoji_table.txt"));
    QProcess tool;
    tool.start(pathFromTestBinaries(LUMTRA_EMOJI_TABLE_TOOL), {source, table});
    // A timeout after 30 seconds, a crash or a nonzero exit all give nullopt, which the callers'
    // QVERIFY(table) turns into a failure.
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    QFile file(table);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return EmojiCatalog::read(file.readAll());
}

QStringList shown(EmojiListModel &model)
{
    // Collects each row's EmojiRole value in row order, which lets tests compare the model with a
    // plain list.
    QStringList emojis;
    for (int row = 0; row < model.rowCount(); ++row)
        emojis.append(model.data(model.index(row, 0), EmojiListModel::EmojiRole).toString());
    return emojis;
}

} // namespace

// The emoji picker's data: the table made at build time out of Unicode's emoji-test.txt, its
// reading, the recent emojis and the picker's categories.
class TestEmojiCatalog : public QObject
{
    Q_OBJECT

private slots:
    void theToolKeepsFullyQualifiedEmojisByGroup()
    {
        const std::optional<QList<Category>> table = tableOf(pathFromTestBinaries(LUMTRA_EMOJI_TEST_SAMPLE));
        QVERIFY(table);
        // Entries before the first group, other statuses, unreadable lines, the components and
        // groups without emojis are left out.
        const QList<Category> expected{
            {QStringLiteral("Smileys & Emotion"),
             {QStringLiteral("😀"), QStringLiteral("\u263A\uFE0F"),
              QStringLiteral("\U0001F636\u200D\U0001F32B\uFE0F"), heart, QStringLiteral("👍🏻"),
              QStringLiteral("😁")}},
            {QStringLiteral("Flags"), {QStringLiteral("🏁"), QStringLiteral("🇩🇪")}}};
        QCOMPARE(*table, expected);
    }

    void aMissingSourceGivesAnEmptyTable()
    {
        QTemporaryDir folder;
        // A missing source is not a tool failure. The tool still exits normally, and its output
        // reads as a table with no categories.
        const std::optional<QList<Category>> table = tableOf(folder.filePath(QStringLiteral("missing.txt")));
        QVERIFY(table);
        QVERIFY(table->isEmpty());
    }

    void aBrokenTableReadsAsNoCategories_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<int>("categories");

        // One malformed line discards the whole table, not just that line. "A\t😀\nB 🏁\n" reads as
        // 0 categories, not 1.
        QTest::newRow("two categories") << QByteArray("A\t😀 😁\nB\t🏁\n") << 2;
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("a line without a tab") << QByteArray("A\t😀\nB 🏁\n") << 0;
        QTest::newRow("a category without emojis") << QByteArray("A\t😀\nB\t \n") << 0;
        QTest::newRow("emojis without a name") << QByteArray("A\t😀\n\t🏁\n") << 0;
        QTest::newRow("not UTF-8") << QByteArray("A\t\xff\xfe\nB\t") << 0;
    }

    void aBrokenTableReadsAsNoCategories()
    {
        QFETCH(QByteArray, table);
        QFETCH(int, categories);
        // Every broken non-empty table is expected to log a warning starting with
        // "[EmojiCatalog]". Empty input gives no categories without any warning.
        if (categories == 0 && !table.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[EmojiCatalog\\]")));
        QCOMPARE(EmojiCatalog::read(table).size(), categories);
    }

    void theBuiltTableHoldsUnicodesGroups()
    {
        const QList<Category> &catalog = EmojiCatalog::standard();
        QStringList names;
        qsizetype total = 0;
        for (const Category &category : catalog) {
            names.append(category.name);
            total += category.emojis.size();
        }
        QCOMPARE(names, QStringList({QStringLiteral("Smileys & Emotion"), QStringLiteral("People & Body"),
                                     QStringLiteral("Animals & Nature"), QStringLiteral("Food & Drink"),
                                     QStringLiteral("Travel & Places"), QStringLiteral("Activities"),
                                     QStringLiteral("Objects"), QStringLiteral("Symbols"),
                                     QStringLiteral("Flags")}));
        // Unicode 15 has 3655 fully-qualified emojis; later versions add some.
        QVERIFY2(total >= 3600 && total < 6000, qPrintable(QString::number(total)));
        // The first category must start with the grinning face and hold the qualified heart, never
        // the bare one. The last category must hold a flag.
        const QStringList smileys = catalog.first().emojis;
        QCOMPARE(smileys.first(), QStringLiteral("😀"));
        QVERIFY(smileys.contains(heart));
        QVERIFY(!smileys.contains(QStringLiteral("\u2764")));
        QVERIFY(catalog.last().emojis.contains(QStringLiteral("🇩🇪")));
    }

    void recentsPutTheLatestFirstOnce()
    {
        EmojiRecents recents;
        // The spy counts every `changed` signal from the recents.
        QSignalSpy changed(&recents, &EmojiRecents::changed);
        for (const QString &emoji : {QStringLiteral("😀"), QStringLiteral("🏁"), QStringLiteral("😀")})
            recents.record(emoji);
        // Recording an emoji again moves it to the front without a duplicate, and `changed` still
        // fires for the repeat, so three records give three signals.
        QCOMPARE(recents.emojis(), QStringList({QStringLiteral("😀"), QStringLiteral("🏁")}));
        QCOMPARE(changed.size(), 3);

        // Recording limit+5 new entries caps the list at `limit`, with the newest, limit+4, at the
        // front.
        for (int i = 0; i < EmojiRecents::limit + 5; ++i)
            recents.record(QString::number(i));
        QCOMPARE(recents.emojis().size(), EmojiRecents::limit);
        QCOMPARE(recents.emojis().first(), QString::number(EmojiRecents::limit + 4));
    }

    void thePickerShowsRecentsThenEachCategory()
    {
        EmojiRecents recents;
        EmojiPickerState picker({{QStringLiteral("Smileys & Emotion"), {QStringLiteral("😀"), heart}},
                                 {QStringLiteral("Something new"), {QStringLiteral("🫨")}}});
        // The tester checks the model's consistency on every later change, including category
        // switches and recents updates.
        QAbstractItemModelTester tester(picker.emojis(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        picker.setRecents(&recents);
        // The clock icon for recents comes first, then one icon per category. A group the picker
        // has no icon for, "Something new", also gets the emoticon icon.
        QCOMPARE(picker.categoryIcons(),
                 QStringList({AppIcons::clock(), AppIcons::emoticon(), AppIcons::emoticon()}));
        QCOMPARE(picker.currentCategory(), 0);
        // The picker starts on recents, which are still empty here.
        QVERIFY(picker.noRecents());
        QVERIFY(shown(*picker.emojis()).isEmpty());

        // Index 1 is the first catalog category, because recents take index 0. `noRecents` turns
        // false once a category is shown, even though nothing has been recorded yet.
        picker.setCurrentCategory(1);
        QCOMPARE(shown(*picker.emojis()), QStringList({QStringLiteral("😀"), heart}));
        QVERIFY(!picker.noRecents());
        // Choosing records the emoji into the shared recents.
        picker.choose(heart);
        // Out of range: stays.
        picker.setCurrentCategory(3);
        QCOMPARE(picker.currentCategory(), 1);

        picker.setCurrentCategory(0);
        // Back on the recents tab, the chosen heart is the only entry.
        QCOMPARE(shown(*picker.emojis()), QStringList({heart}));
        QVERIFY(!picker.noRecents());
        // Chosen in another picker of the run, shown at once.
        recents.record(QStringLiteral("🏁"));
        QCOMPARE(shown(*picker.emojis()), QStringList({QStringLiteral("🏁"), heart}));
    }

    void anEmptyCatalogLeavesTheRecents()
    {
        EmojiRecents recents;
        recents.record(QStringLiteral("🏁"));
        // With no categories, only the recents tab exists. Its emojis still show, and index 1 is
        // out of range, so the picker stays on 0.
        EmojiPickerState picker(QList<Category>{});
        picker.setRecents(&recents);
        QCOMPARE(picker.categoryIcons(), QStringList({AppIcons::clock()}));
        QCOMPARE(shown(*picker.emojis()), QStringList({QStringLiteral("🏁")}));
        picker.setCurrentCategory(1);
        QCOMPARE(picker.currentCategory(), 0);
    }
};

QTEST_GUILESS_MAIN(TestEmojiCatalog)
#include "tst_emoji_catalog.moc"
