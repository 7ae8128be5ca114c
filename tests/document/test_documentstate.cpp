// The document state and its keyed collections.
#include "TestMain.h"
#include "blankmap.h"
#include "clsfrmMain.h"
#include "dao.h"
#include "daotest.h"
#include "keys.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// One group or level as compared with a blank map row. Groups have no colour column, so their
// colour is always 0 on both sides of the comparison.
struct Row {
    QString name;
    bool selected;
    OleColor colour;
    bool operator==(const Row&) const = default;
};

// Reads the blank map's rows of one table in stored order. Only the Levels table has its Colour
// read.
QList<Row> BlankMapRows(const QString& table, const char* nameColumn)
{
    QList<Row> rows;
    ForEachBlankMapRow(table, [&](dao::Recordset& rs) {
        rows.append({rs.Fields(nameColumn).Text(), rs.Fields("Selected").Bool(),
                     table == QLatin1String("Levels") ? OleColor(rs.Fields("Colour").Long()) : 0});
    });
    return rows;
}

// Groups named by the row's names, in order; "!" before a name marks it selected.
void FillGroups(cGroups& groups, const QStringList& names)
{
    // Clearing first makes the given names the only groups, at positions 1, 2, and so on in list
    // order. A leading "!" is stripped and marks the group selected.
    groups.Clear();
    for (const QString& n : names)
        groups.Create(n.startsWith('!') ? n.mid(1) : n, n.startsWith('!'));
}

// The keys of the groups at these 1-based positions, joined by commas; 0 stands for a key of no group.
QString KeysAt(const cGroups& groups, const QList<int>& positions)
{
    // A 0 becomes a fresh GUID that no group holds. This lets the rows test that unknown keys drop
    // out of the result.
    QStringList keys;
    for (int p : positions)
        keys << (p ? groups.Item(p)->Key : GetGUID());
    return keys.join(',');
}

} // namespace

class TestDocumentState : public QObject {
    Q_OBJECT
private slots:
    // A fresh state holds no file, no changes, no hyperlinks and no attachments, while its groups
    // and levels copy the blank map's rows in order.
    void newStateHoldsTheBlankMapsGroupsAndLevels()
    {
        clsfrmMain doc;
        QCOMPARE(doc.Database(), QString());
        QCOMPARE(doc.Dirty, false);
        QCOMPARE(doc.Hyperlinks().count(), 0);
        QCOMPARE(doc.Attachments().count(), 0);

        QList<Row> groups, levels;
        for (const auto& g : doc.Groups())
            groups.append({g->GroupName, g->Selected, 0});
        for (const auto& l : doc.Levels())
            levels.append({l->LevelName, l->Selected, l->Color});
        QCOMPARE(groups, BlankMapRows("Groups", "Group"));
        QCOMPARE(levels, BlankMapRows("Levels", "Level"));

        // The blank map's defaults: something selected in each, levels told apart by colour.
        QVERIFY(doc.Groups().FirstSelectedGroup());
        QVERIFY(doc.Levels().FirstSelectedLevel());
        QSet<OleColor> colours;
        for (const Row& l : levels)
            colours.insert(l.colour);
        // The set is as large as the list only if no two levels share a colour.
        QCOMPARE(colours.size(), levels.size());

        // Keys are made new: another document holds other keys for the same groups.
        clsfrmMain other;
        // A second document built the same way has the same names at the same positions but other
        // keys, so keys are made per document, not copied from the file.
        for (int i = 1; i <= doc.Groups().count(); ++i) {
            QVERIFY(CheckGUID(doc.Groups().Item(i)->Key));
            QVERIFY(doc.Groups().Item(i)->Key != other.Groups().Item(i)->Key);
            QCOMPARE(doc.Groups().Item(i)->GroupName, other.Groups().Item(i)->GroupName);
        }
    }

    // Pointing the application directory at an empty folder makes construction fail with
    // FileNotFound. The variable is restored before the comparison, so a failing compare cannot
    // leave it changed for later tests.
    void stateCannotBeMadeWithoutTheBlankMap()
    {
        QTemporaryDir empty;
        const QByteArray saved = qgetenv("QUILLMERE_APPDIR");
        qputenv("QUILLMERE_APPDIR", empty.path().toUtf8());
        const long number = ErrorNumber([] { clsfrmMain doc; });
        qputenv("QUILLMERE_APPDIR", saved);
        QCOMPARE(number, dao::Err::FileNotFound);
    }

    // A relative path is resolved against the current directory at the moment of the call, and
    // "sub/../" collapses although "sub" does not exist. The comparison uses the temporary
    // folder's canonical path, and an empty text clears the database.
    void databaseIsKeptInItsFullForm()
    {
        clsfrmMain doc;
        QTemporaryDir dir;
        const QString before = QDir::currentPath();
        QDir::setCurrent(dir.path());
        doc.setDatabase(QStringLiteral("sub/../New Map.qmm"));
        QDir::setCurrent(before);
        QCOMPARE(doc.Database(), QDir(dir.path()).canonicalPath() + QStringLiteral("/New Map.qmm"));
        doc.setDatabase(QString());
        QCOMPARE(doc.Database(), QString());
    }

    void groupNameForKey_data()
    {
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("names");
        QTest::newRow("one key") << QStringList{"A", "B"} << QList<int>{2} << "B";
        // The middle key belongs to no group and is skipped; the found names stay joined by
        // commas.
        QTest::newRow("middle of three names no group") << QStringList{"A", "B", "C"} << QList<int>{1, 0, 3} << "A,C";
        QTest::newRow("no key names a group") << QStringList{"A"} << QList<int>{0, 0} << "";
        QTest::newRow("order of the list, not of the groups") << QStringList{"A", "B", "C"} << QList<int>{3, 1} << "C,A";
        QTest::newRow("a name holding a quote") << QStringList{"O'Hara", "B"} << QList<int>{1, 2} << "O'Hara,B";
    }

    // Besides the row's case, an empty key text yields an empty name. Lower-cased keys yield
    // nothing either, since GroupNameForKey matches exactly, unlike the case-blind Item lookup in
    // keyedCollections.
    void groupNameForKey()
    {
        QFETCH(QStringList, groups);
        QFETCH(QList<int>, keys);
        QFETCH(QString, names);
        clsfrmMain doc;
        FillGroups(doc.Groups(), groups);
        QCOMPARE(doc.Groups().GroupNameForKey(KeysAt(doc.Groups(), keys)), names);
        QCOMPARE(doc.Groups().GroupNameForKey(QString()), QString());
        // Keys compare exactly.
        QCOMPARE(doc.Groups().GroupNameForKey(KeysAt(doc.Groups(), keys).toLower()), QString());
    }

    void keyForGroupName_data()
    {
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QList<int>>("keys");
        QTest::newRow("two names") << QStringList{"A", "B"} << "B,A" << QList<int>{2, 1};
        // The blank after the comma stays part of the name, so " B" misses the group "B" and only
        // A's key comes back.
        QTest::newRow("a blank after the comma counts") << QStringList{"A", "B"} << "A, B" << QList<int>{1};
        QTest::newRow("a blank-led name is found by it") << QStringList{"A", " B"} << "A, B" << QList<int>{1, 2};
        QTest::newRow("names that match no group") << QStringList{"A"} << "X,A,Y" << QList<int>{1};
        QTest::newRow("case counts") << QStringList{"Alpha"} << "alpha" << QList<int>{};
        QTest::newRow("two groups named alike: the first") << QStringList{"A", "A"} << "A" << QList<int>{1};
        // The text is split at every comma, so "A,B" is read as "A" and "B". "A" finds the second
        // group and "B" finds none.
        QTest::newRow("a name holding a comma is never found") << QStringList{"A,B", "A"} << "A,B" << QList<int>{2};
        QTest::newRow("empty text") << QStringList{"A"} << "" << QList<int>{};
    }

    // An empty key list means an empty result text.
    void keyForGroupName()
    {
        QFETCH(QStringList, groups);
        QFETCH(QString, names);
        QFETCH(QList<int>, keys);
        clsfrmMain doc;
        FillGroups(doc.Groups(), groups);
        QCOMPARE(doc.Groups().KeyForGroupName(names), keys.isEmpty() ? QString() : KeysAt(doc.Groups(), keys));
    }

    // Create takes the name, the selected flag and the colour. With two levels named "High", a
    // name lookup returns the first one's key, while the second's key still maps back to "High". A
    // comma-joined key list gives no level name.
    void levelConversions()
    {
        clsfrmMain doc;
        cLevels& levels = doc.Levels();
        levels.Clear();
        const auto high = levels.Create(QStringLiteral("High"), false, RGB(255, 0, 0));
        const auto two = levels.Create(QStringLiteral("2"), true, RGB(0, 255, 0));
        const auto again = levels.Create(QStringLiteral("High"), false, 0);
        QCOMPARE(levels.KeyForLevelName(QStringLiteral("High")), high->Key);
        QCOMPARE(levels.KeyForLevelName(QStringLiteral("2")), two->Key);
        QCOMPARE(levels.KeyForLevelName(QStringLiteral("high")), QString());
        QCOMPARE(levels.LevelNameForKey(again->Key), QStringLiteral("High"));
        QCOMPARE(levels.LevelNameForKey(two->Key + "," + high->Key), QString());
        QCOMPARE(levels.LevelNameForKey(QString()), QString());
        QCOMPARE(levels.FirstSelectedLevel(), two);
        // FirstSelectedLevel reflects a change made through the returned item, so the collection
        // hands out the items it holds.
        two->Selected = false;
        QCOMPARE(levels.FirstSelectedLevel(), nullptr);
    }

    // Groups answer an unknown key or a position outside 1 to count with nullptr but raise when
    // removing such a key or position. Hyperlinks raise on both lookups instead. Keys are found
    // without regard to case in all three collections.
    void keyedCollections()
    {
        clsfrmMain doc;
        cGroups& groups = doc.Groups();
        FillGroups(groups, {"A", "B", "C"});
        const QString keyB = groups.Item(2)->Key;
        // Keys are found without regard to case; positions count from 1.
        QCOMPARE(groups.Item(keyB.toLower())->GroupName, QStringLiteral("B"));
        QCOMPARE(groups.Item(0), nullptr);
        QCOMPARE(groups.Item(4), nullptr);
        QCOMPARE(groups.Item(GetGUID()), nullptr);
        groups.Remove(keyB.toLower());
        QCOMPARE(groups.Item(2)->GroupName, QStringLiteral("C"));
        groups.Remove(1);
        QCOMPARE(groups.count(), 1);
        QCOMPARE(ErrorNumber([&] { groups.Remove(keyB); }), ErrNo::InvalidProcedureCall);
        QCOMPARE(ErrorNumber([&] { groups.Remove(2); }), ErrNo::SubscriptOutOfRange);

        cHyperlinks& links = doc.Hyperlinks();
        const QString node = GetGUID();
        // A hyperlink takes the node's key as its own, and adding under that key in any case
        // raises DuplicateKey without adding.
        const auto link = links.add(node);
        link->Slice = 2;
        QCOMPARE(link->Key, node);
        QCOMPARE(links[node.toLower()]->Slice, short(2));
        QCOMPARE(links.Item(1), link);
        // At most one hyperlink per node: a second one under the same key adds nothing.
        QString same = node.toLower();
        QCOMPARE(ErrorNumber([&] { links.add(same); }), ErrNo::DuplicateKey);
        QCOMPARE(links.count(), 1);
        QCOMPARE(ErrorNumber([&] { links.Item(GetGUID()); }), ErrNo::InvalidProcedureCall);
        QCOMPARE(ErrorNumber([&] { links.Item(2); }), ErrNo::SubscriptOutOfRange);

        // An empty key becomes a new GUID that the caller's variable receives.
        QString key;
        // Passing an empty key fills the caller's variable with a new GUID. Iteration then follows
        // insertion order, so this attachment comes first.
        const auto attachment = doc.Attachments().add(key);
        QVERIFY(CheckGUID(key));
        QCOMPARE(attachment->Key, key);
        QVERIFY(doc.Attachments().add()->Key != key);
        QStringList order;
        for (const auto& a : doc.Attachments())
            order << a->Key;
        QCOMPARE(order.first(), key);
        doc.Attachments().Clear();
        QCOMPARE(doc.Attachments().count(), 0);
    }
};

QM_TEST_MAIN(TestDocumentState)
#include "test_documentstate.moc"
