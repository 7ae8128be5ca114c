// Tag lists of nodes and canvases.
#include "TestMain.h"
#include "tags.h"

namespace {
// Anything with a Tag property, as nodes and canvases have.
struct Tagged {
    // The tag list itself, as "|KEY=value|KEY=value", compared directly after each call.
    QString tag;
    QString Tag() const { return tag; }
    void setTag(const QString& t) { tag = t; }
};
}

class TestTags : public QObject {
    Q_OBJECT
private slots:
    // The rows show the rules of writing: the key is stored upper-cased, it matches a whole
    // existing key in any case, and of two entries only the later one changes. Text before the
    // first bar is no entry, and the value may hold "=" or be empty.
    void setTag_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("result");
        QTest::newRow("empty list, key upper-cased") << "" << "Level" << "3" << "|LEVEL=3";
        QTest::newRow("same key in another case: changed in place") << "|LEVEL=3|GROUP=x" << "level" << "5"
                                                                    << "|LEVEL=5|GROUP=x";
        QTest::newRow("new key appended") << "|LEVEL=3" << "Group" << "k1,k2" << "|LEVEL=3|GROUP=k1,k2";
        QTest::newRow("two entries for the key: the later changes") << "|LEVEL=1|GROUP=x|LEVEL=2" << "Level" << "9"
                                                                    << "|LEVEL=1|GROUP=x|LEVEL=9";
        QTest::newRow("a longer key is another key") << "|LEVELS=1" << "LEVEL" << "2" << "|LEVELS=1|LEVEL=2";
        QTest::newRow("text before the first bar stays") << "note|LEVEL=1" << "LEVEL" << "2" << "note|LEVEL=2";
        QTest::newRow("text before the first bar is no entry") << "LEVEL=1|GROUP=g" << "LEVEL" << "2"
                                                               << "LEVEL=1|GROUP=g|LEVEL=2";
        QTest::newRow("value holding =") << "" << "THEDATE" << "a=b" << "|THEDATE=a=b";
        QTest::newRow("empty value") << "|HYPER=Yes" << "HYPER" << "" << "|HYPER=";
    }

    // Each row runs twice, on a string and on an object with a tag, and each call must both return
    // and store the new list. Reading back on the object with the key lower-cased shows that the
    // lookup ignores case.
    void setTag()
    {
        QFETCH(QString, start);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, result);
        QString tag = start;
        QCOMPARE(SetTag(tag, key, value), result);
        QCOMPARE(tag, result);
        QCOMPARE(GetTag(tag, key), value);

        Tagged node{start};
        QCOMPARE(SetTag(node, key, value), result);
        QCOMPARE(node.tag, result);
        QCOMPARE(GetTag(node, key.toLower()), value);
    }

    // Lookup gives an empty value for an empty list, a missing key, a key that only starts an
    // entry's key, or text before the first bar. An entry without "=" gives its whole text, and
    // "straße" upper-cases to "STRASSE", so the first entry matches rather than "STRASS".
    void getTag_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("empty list") << "" << "LEVEL" << "";
        QTest::newRow("key in lower case") << "|GROUP=k1,k2" << "group" << "k1,k2";
        QTest::newRow("missing key") << "|GROUP=k1" << "LEVEL" << "";
        QTest::newRow("two entries: the later") << "|LEVEL=1|LEVEL=2" << "LEVEL" << "2";
        QTest::newRow("key is only the start of an entry's key") << "|LEVELS=1" << "LEVEL" << "";
        QTest::newRow("empty value") << "|HYPER=|LEVEL=1" << "HYPER" << "";
        QTest::newRow("value holding =") << "|DATE_FORMAT=MM=YY" << "date_format" << "MM=YY";
        QTest::newRow("text before the first bar") << "LEVEL=1|GROUP=g" << "LEVEL" << "";
        QTest::newRow("entry without =") << "|MISSING" << "missing" << "MISSING";
        QTest::newRow("entry's key in lower case") << "|Level=4" << "LEVEL" << "4";
        QTest::newRow("a key that upper-cases to another length") << "|straße=1|STRASS=2" << "STRASSE" << "1";
    }

    void getTag()
    {
        QFETCH(QString, tag);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QCOMPARE(GetTag(tag, key), value);
        // The same lookup through the object overload, on a temporary.
        QCOMPARE(GetTag(Tagged{tag}, key), value);
    }

    // A bar in the key or value, or "=" in the key, would split or shift entries; "=" in a value
    // is allowed.
    void refusesWhatWouldBreakTheList_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("bar in the value") << "GROUP" << "a|b";
        QTest::newRow("bar in the key") << "GR|OUP" << "a";
        QTest::newRow("= in the key") << "GR=OUP" << "a";
    }

    // SetTag must throw an error and must leave the list as it was.
    void refusesWhatWouldBreakTheList()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        Tagged node{QStringLiteral("|LEVEL=1")};
        try {
            SetTag(node, key, value);
            QFAIL("no error");
        } catch (const AppError& e) {
            QCOMPARE(e.Number, ErrNo::InvalidProcedureCall);
            // The error's source ends with a CR LF followed by the procedure's name.
            QVERIFY(e.Source.endsWith(QStringLiteral("\r\nSetTag")));
        }
        QCOMPARE(node.tag, QStringLiteral("|LEVEL=1"));
    }
};

QM_TEST_MAIN(TestTags)
#include "test_tags.moc"
