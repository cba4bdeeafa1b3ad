/*
 * Checks that CallTileModel::update matches a new list of entry maps to its rows by the "identity"
 * key. A participant's row moves with them, rows for new identities are inserted and rows for
 * missing ones removed, so persistent indexes taken before an update still point at the same
 * participant afterwards. A second slot checks that one changed entry gives exactly one
 * dataChanged and that an identical update gives none. QAbstractItemModelTester checks the model's
 * signals and state throughout.
 */
#include "screens/calls/call_tile_model.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

namespace {

// Tiles named by one letter each, with `width` as their size.
QList<QVariantMap> tiles(const QString &identities, double width = 100)
{
    // Each character of the string becomes one entry's identity, so "abc" gives three entries.
    QList<QVariantMap> list;
    for (const QChar identity : identities)
        list.append({{QStringLiteral("identity"), QString(identity)}, {QStringLiteral("width"), width}});
    return list;
}

// Joins the identities in row order, so the result compares directly with the identity string
// given to tiles().
QString shown(const CallTileModel &model)
{
    QString identities;
    for (int row = 0; row < model.rowCount(); ++row)
        identities += model.index(row)
                          .data(CallTileModel::EntryRole)
                          .toMap()
                          .value(QStringLiteral("identity"))
                          .toString();
    return identities;
}

} // namespace

// The call's tile lists keep a participant's row from one layout to the next.
class TestCallTileModel : public QObject
{
    Q_OBJECT

private slots:
    void rowsStayWithTheirParticipant_data();
    void rowsStayWithTheirParticipant();
    void changedEntryIsOneRowChange();
};

// Each row names the identities before and after one update, one letter per participant.
void TestCallTileModel::rowsStayWithTheirParticipant_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("first layout") << ""
                                  << "abc";
    QTest::newRow("one joins in the middle") << "ac"
                                             << "abc";
    QTest::newRow("one leaves") << "abc"
                                << "ac";
    QTest::newRow("tiled order") << "abc"
                                 << "cab";
    // Reverses all four and adds x in second place, so every old row must move and one must be
    // inserted in the middle.
    QTest::newRow("reversed, one new") << "abcd"
                                       << "dxcba";
    QTest::newRow("all gone") << "abc"
                              << "";
}

void TestCallTileModel::rowsStayWithTheirParticipant()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    CallTileModel model;
    // The tester watches every signal of both updates and fails the test on any inconsistent model
    // state.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.update(tiles(before));
    // Persistent indexes are taken in before order, so rows[i] belongs to the participant at
    // before.at(i).
    QList<QPersistentModelIndex> rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows.append(model.index(row));

    // The second update sets every width to 200, so the check after it shows that moved rows got
    // the new data and not only a new position.
    model.update(tiles(after, 200));

    QCOMPARE(shown(model), after);
    // A persistent index stays valid only if its row was moved, not removed, so its validity must
    // match whether the identity is still present.
    for (qsizetype index = 0; index < rows.size(); ++index) {
        const QChar identity = before.at(index);
        // A staying participant's row moved with them; a leaving one's is gone.
        QCOMPARE(rows[index].isValid(), after.contains(identity));
        if (rows[index].isValid())
            QCOMPARE(after.at(rows[index].row()), identity);
    }
    for (int row = 0; row < model.rowCount(); ++row)
        QCOMPARE(
            model.index(row).data(CallTileModel::EntryRole).toMap().value(QStringLiteral("width")).toDouble(),
            200.0);
}

// Only b's map gains a "speaking" key between the two lists.
void TestCallTileModel::changedEntryIsOneRowChange()
{
    CallTileModel model;
    model.update(tiles(QStringLiteral("abc")));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QList<QVariantMap> next = tiles(QStringLiteral("abc"));
    next[1].insert(QStringLiteral("speaking"), true);

    model.update(next);
    // Applying the same list again must emit nothing, so every count below still reflects the
    // first update only.
    model.update(next);

    // One dataChanged, naming row 1 (b), and no inserts or removes show the change was applied in
    // place.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toModelIndex().row(), 1);
    QCOMPARE(inserted.size(), 0);
    QCOMPARE(removed.size(), 0);
}

QTEST_GUILESS_MAIN(TestCallTileModel)
#include "tst_call_tile_model.moc"
