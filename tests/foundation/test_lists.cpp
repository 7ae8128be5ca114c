/*
 * Tests the list helpers on both QComboBox and QListWidget: finding an item by exact text or by
 * Qt::UserRole data, selecting by text with an optional add, and the errors raised for other
 * widgets. MakeList builds either kind from the same rows, and ForBothKinds emits each data row
 * once per kind with a name prefix, so one test body covers both. Selected and Texts read the
 * state back. The second half tests Sort2DArray, which sorts a StringTable's rows by a date column
 * in place and, when it fails, raises an AppError and leaves the table unchanged. It also tests
 * StringTable's indexing, which counts rows from 1.
 */
#include "AppError.h"
#include "FailureHelpers.h"
#include "StringTable.h"
#include "TestMain.h"
#include "datesort.h"
#include "lists.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <memory>

Q_DECLARE_METATYPE(StringTable)

namespace {
// A list of either kind holding texts and their item data (a missing figure: no data).
std::unique_ptr<QWidget> MakeList(bool combo, const QStringList& texts, const QList<int>& data = {})
{
    if (combo) {
        auto c = std::make_unique<QComboBox>();
        for (qsizetype i = 0; i < texts.size(); ++i)
            c->addItem(texts[i], i < data.size() ? QVariant(data[i]) : QVariant());
        return c;
    }
    auto l = std::make_unique<QListWidget>();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        auto* item = new QListWidgetItem(texts[i], l.get());
        if (i < data.size())
            item->setData(Qt::UserRole, data[i]);
    }
    return l;
}

// The fallback cast is unchecked, so callers must pass one of the two kinds MakeList creates.
int Selected(QWidget* w)
{
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentIndex();
    return static_cast<QListWidget*>(w)->currentRow();
}

QStringList Texts(QWidget* w)
{
    QStringList out;
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
    } else {
        auto* l = static_cast<QListWidget*>(w);
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
    }
    return out;
}

// Holds red in two cases and Green twice, so that tests can tell a first match from a later one
// and exact matching from case-folded matching.
const QStringList Colours = {"Red", "Green", "red", "Green"};

// Adds the combo column first, since every row streams the combo flag before its other values.
void AddKinds()
{
    QTest::addColumn<bool>("combo");
}

// Calls rows once per widget kind with a prefix, which keeps row names unique across both passes.
template <class Rows>
void ForBothKinds(Rows rows)
{
    for (bool combo : {true, false})
        rows(combo, combo ? "combo: " : "list: ");
}
}

class TestLists : public QObject {
    Q_OBJECT
private slots:
    void findByText_data()
    {
        AddKinds();
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        ForBothKinds([](bool combo, QByteArray kind) {
            QTest::newRow(kind + "first of two") << combo << Colours << "Green" << 1;
            // red is at index 2 and Red at 0, so finding 2 shows that the match is case-sensitive.
            QTest::newRow(kind + "case counts") << combo << Colours << "red" << 2;
            QTest::newRow(kind + "other case missing") << combo << Colours << "RED" << -1;
            QTest::newRow(kind + "missing") << combo << Colours << "Blue" << -1;
            QTest::newRow(kind + "empty list") << combo << QStringList{} << "Red" << -1;
        });
    }

    void findByText()
    {
        QFETCH(bool, combo);
        QFETCH(QStringList, texts);
        QFETCH(QString, text);
        QFETCH(int, index);
        auto list = MakeList(combo, texts);
        QCOMPARE(DoFindIndex2(list.get(), text), index);
    }

    void findAndSelectByData_data()
    {
        AddKinds();
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("index");
        ForBothKinds([](bool combo, QByteArray kind) {
            QTest::newRow(kind + "first of two") << combo << 5 << 0;
            QTest::newRow(kind + "second") << combo << 7 << 1;
            // The fourth item has no data and is found for 0, so missing data reads as 0.
            QTest::newRow(kind + "no data counts as 0") << combo << 0 << 3;
            QTest::newRow(kind + "missing") << combo << 9 << -1;
        });
    }

    void findAndSelectByData()
    {
        QFETCH(bool, combo);
        QFETCH(int, value);
        QFETCH(int, index);
        // Item data 5, 7, 5 and none.
        auto list = MakeList(combo, Colours, {5, 7, 5});
        QCOMPARE(DoFindIndex(list.get(), value), index);
        DoSetIndex2(list.get(), QStringLiteral("red"), false); // something else selected first
        // For a value that is not found, the selection must fall to -1 rather than stay on red.
        DoSetIndex(list.get(), value);
        QCOMPARE(Selected(list.get()), index);
        // Selecting by data must not add or reorder items.
        QCOMPARE(Texts(list.get()), Colours);
    }

    void selectByText_data()
    {
        AddKinds();
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("add");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("selected");
        ForBothKinds([](bool combo, QByteArray kind) {
            QTest::newRow(kind + "found") << combo << "Green" << true << Colours << 1;
            // A text that is not found is appended at index 4 when add is true, and becomes
            // selected.
            QTest::newRow(kind + "missing, added") << combo << "Blue" << true << Colours + QStringList{"Blue"} << 4;
            QTest::newRow(kind + "missing, not added") << combo << "Blue" << false << Colours << -1;
            // GREEN does not match Green, so it is appended as a new item.
            QTest::newRow(kind + "other case is added") << combo << "GREEN" << true << Colours + QStringList{"GREEN"}
                                                        << 4;
        });
    }

    void selectByText()
    {
        QFETCH(bool, combo);
        QFETCH(QString, text);
        QFETCH(bool, add);
        QFETCH(QStringList, after);
        QFETCH(int, selected);
        auto list = MakeList(combo, Colours);
        // Selects red first, so that a miss must visibly clear the selection to -1.
        DoSetIndex2(list.get(), QStringLiteral("red"), false);
        DoSetIndex2(list.get(), text, add);
        QCOMPARE(Texts(list.get()), after);
        QCOMPARE(Selected(list.get()), selected);
    }

    // With sorting on, the added Banana is placed between Apple and Cherry, and the selection
    // follows it to row 1 rather than the last row.
    void addedTextTakesItsPlaceInASortingList()
    {
        auto list = MakeList(false, {"Apple", "Cherry"});
        static_cast<QListWidget*>(list.get())->setSortingEnabled(true);
        DoSetIndex2(list.get(), QStringLiteral("Banana"), true);
        QCOMPARE(Texts(list.get()), QStringList({"Apple", "Banana", "Cherry"}));
        QCOMPARE(Selected(list.get()), 1);
    }

    // The two calls move the index to 2 and then to -1 for the absent 42; each move is expected to
    // emit currentIndexChanged once.
    void selectingRaisesTheControlsOwnChange()
    {
        QComboBox combo;
        combo.addItems(Colours);
        QSignalSpy changed(&combo, &QComboBox::currentIndexChanged);
        DoSetIndex2(&combo, QStringLiteral("red"), false);
        DoSetIndex(&combo, 42);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed[1][0].toInt(), -1);
    }

    // A QLabel is rejected with the number 438 and a null pointer with ObjectNotSet, from both
    // DoSetIndex2 and DoFindIndex.
    void otherWidgetsRaise_data()
    {
        QTest::addColumn<bool>("null");
        QTest::addColumn<long>("number");
        QTest::newRow("not a list") << false << 438L;
        QTest::newRow("nothing") << true << long(ErrNo::ObjectNotSet);
    }

    void otherWidgetsRaise()
    {
        QFETCH(bool, null);
        QFETCH(long, number);
        QLabel label;
        QWidget* w = null ? nullptr : &label;
        AppError e = ErrorOf([&] { DoSetIndex2(w, QStringLiteral("x"), true); });
        QCOMPARE(e.Number, number);
        // The error source is expected to end with CRLF and then the procedure's name.
        QVERIFY(e.Source.endsWith(QStringLiteral("\r\nDoSetIndex2")));
        QCOMPARE(ErrorOf([&] { DoFindIndex(w, 1); }).Number, number);
    }

    void sortByDate_data()
    {
        QTest::addColumn<StringTable>("table");
        QTest::addColumn<int>("column");
        QTest::addColumn<StringTable>("sorted");
        // Dates are read from column 1, and whole rows move with them.
        QTest::newRow("days") << StringTable{{"K3", "03 March 2004"}, {"K1", "01 January 2004"}, {"K2", "02 February 2004"}}
                              << 1
                              << StringTable{{"K1", "01 January 2004"}, {"K2", "02 February 2004"}, {"K3", "03 March 2004"}};
        // A row with an empty first column goes after the keyed rows, even though its January 2004
        // is the earliest date.
        QTest::newRow("row with an empty first column kept")
            << StringTable{{"K3", "March 2004"}, {"", "January 2004"}, {"K1", "January 2004"}, {"K2", "February 2004"}}
            << 1
            << StringTable{{"K1", "January 2004"}, {"K2", "February 2004"}, {"K3", "March 2004"}, {"", "January 2004"}};
        // Rows with an empty key go to the end in their original order, and their texts are not
        // read as dates, so no date and an empty cell raise nothing.
        QTest::newRow("undated rows keep their order, their dates unread")
            << StringTable{{"", "no date"}, {"K2", "May 2001"}, {"", ""}, {"K1", "April 2001"}} << 1
            << StringTable{{"K1", "April 2001"}, {"K2", "May 2001"}, {"", "no date"}, {"", ""}};
        // Equal dates keep their input order, B before A, so the sort is stable.
        QTest::newRow("same date keeps the order")
            << StringTable{{"B", "June 2010"}, {"A", "June 2010"}, {"C", "May 2010"}} << 1
            << StringTable{{"C", "May 2010"}, {"B", "June 2010"}, {"A", "June 2010"}};
        QTest::newRow("across years, every column moved")
            << StringTable{{"K1", "x", "January 2005"}, {"K2", "y", "December 2004"}} << 2
            << StringTable{{"K2", "y", "December 2004"}, {"K1", "x", "January 2005"}};
        // A 255-character key is accepted; the failing rows show that 256 is refused.
        QTest::newRow("255 characters") << StringTable{{QString(255, 'k'), "May 2001"}, {"K", "April 2001"}} << 1
                                        << StringTable{{"K", "April 2001"}, {QString(255, 'k'), "May 2001"}};
        // A table with zero rows and two columns stays empty.
        QTest::newRow("empty table") << StringTable(0, 2) << 1 << StringTable(0, 2);
    }

    void sortByDate()
    {
        QFETCH(StringTable, table);
        QFETCH(int, column);
        QFETCH(StringTable, sorted);
        Sort2DArray(table, column);
        QCOMPARE(table, sorted);
    }

    void sortFailsAndLeavesTheTable_data()
    {
        QTest::addColumn<StringTable>("table");
        QTest::addColumn<int>("column");
        QTest::addColumn<long>("number");
        // These rows have keys, so a date that cannot be read, or an empty date, raises
        // TypeMismatch.
        QTest::newRow("not a date") << StringTable{{"K2", "May 2001"}, {"K1", "someday"}} << 1
                                    << long(ErrNo::TypeMismatch);
        QTest::newRow("keyed row without a date") << StringTable{{"K2", "May 2001"}, {"K1", ""}} << 1
                                                  << long(ErrNo::TypeMismatch);
        QTest::newRow("longer than 255") << StringTable{{"K2", "May 2001"}, {QString(256, 'k'), "April 2001"}} << 1
                                         << 3163L;
        // Column 2 is past the last of the two columns, which are indexed from 0.
        QTest::newRow("column outside") << StringTable{{"K1", "May 2001"}} << 2 << long(ErrNo::SubscriptOutOfRange);
    }

    void sortFailsAndLeavesTheTable()
    {
        QFETCH(StringTable, table);
        QFETCH(int, column);
        QFETCH(long, number);
        // A copy taken before the call, to show that a failed sort changes no cell.
        const StringTable before = table;
        AppError e = ErrorOf([&] { Sort2DArray(table, column); });
        QCOMPARE(e.Number, number);
        QVERIFY(e.Source.endsWith(QStringLiteral("\r\nSort2DArray")));
        QCOMPARE(table, before);
    }

    // StringTable(2, 3) has rows 1 and 2 and columns 0 to 2, so row 0, row 3, column 3 and column
    // -1 all raise SubscriptOutOfRange.
    void tableCountsRowsFromOne()
    {
        StringTable t(2, 3);
        t(1, 0) = QStringLiteral("first");
        t(2, 2) = QStringLiteral("last");
        QCOMPARE(t.row(1), QStringList({"first", "", ""}));
        QCOMPARE(t.row(2), QStringList({"", "", "last"}));
        for (auto [row, column] : {std::pair{0, 0}, {3, 0}, {1, 3}, {1, -1}})
            QCOMPARE(ErrorOf([&, row = row, column = column] { t(row, column); }).Number, long(ErrNo::SubscriptOutOfRange));
    }
};

QM_TEST_MAIN(TestLists)
#include "test_lists.moc"
