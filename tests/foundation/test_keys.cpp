/*
 * Tests the key and random helpers: GetGUID and CheckGUID for the braced, hyphenated GUID form;
 * CountOccurencies for substring counts; and GetRandom and Rnd together with SeedRandom. The
 * random tests check ranges, spread, and whether a fixed seed replays its sequence.
 */
#include "TestMain.h"
#include "keys.h"

#include <QSet>

class TestKeys : public QObject {
    Q_OBJECT
private slots:
    void guidsHaveTheKeyFormAndDiffer()
    {
        QSet<QString> seen;
        for (int i = 0; i < 1000; ++i) {
            QString k = GetGUID();
            // 38 characters are 32 hex digits, four hyphens and two braces.
            QCOMPARE(k.size(), 38);
            QVERIFY(CheckGUID(k));
            QCOMPARE(k, k.toUpper());
            seen.insert(k);
        }
        // 1000 distinct keys from 1000 calls means no key repeated in the run.
        QCOMPARE(seen.size(), 1000);
    }

    void checkGuid_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("upper") << "{0F8FAD5B-D9CB-469F-A165-70867728950E}" << true;
        // Lower-case hex is accepted, although GetGUID produces upper case.
        QTest::newRow("lower") << "{0f8fad5b-d9cb-469f-a165-70867728950e}" << true;
        QTest::newRow("no braces") << "0F8FAD5B-D9CB-469F-A165-70867728950E" << false;
        // One hex digit short of the 38-character form.
        QTest::newRow("37 chars") << "{0F8FAD5B-D9CB-469F-A165-70867728950}" << false;
        QTest::newRow("comma") << "{0F8FAD5B,D9CB-469F-A165-70867728950E}" << false;
        QTest::newRow("G digit") << "{0F8FAD5G-D9CB-469F-A165-70867728950E}" << false;
        QTest::newRow("empty") << "" << false;
    }

    void checkGuid()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QCOMPARE(CheckGUID(text), ok);
    }

    void countOccurencies_data()
    {
        QTest::addColumn<QString>("s");
        QTest::addColumn<QString>("f");
        QTest::addColumn<int>("n");
        QTest::newRow("bars") << "a|b|c" << "|" << 2;
        // aaaa holds aa at three offsets, but counting resumes after each match, which gives 2.
        QTest::newRow("non-overlapping") << "aaaa" << "aa" << 2;
        // An empty needle counts as zero rather than matching at every position.
        QTest::newRow("empty needle") << "abc" << "" << 0;
        QTest::newRow("case counts") << "AaA" << "a" << 1;
    }

    void countOccurencies()
    {
        QFETCH(QString, s);
        QFETCH(QString, f);
        QFETCH(int, n);
        QCOMPARE(CountOccurencies(s, f), n);
    }

    void randomStaysInItsRange()
    {
        SeedRandom();
        for (int i = 0; i < 100; ++i)
            QCOMPARE(GetRandom(5, 5), short(5));
        bool low = false, high = false;
        // 200000 draws over 31000 values should reach both below 2000 and above 31000; missing
        // either end would show the range cut short.
        for (int i = 0; i < 200000; ++i) {
            short r = GetRandom(1001, 32000);
            QVERIFY(r >= 1001 && r <= 32000);
            low |= r < 2000;
            high |= r > 31000;
        }
        QVERIFY(low && high);
    }

    void drawsInOneTickDiffer()
    {
        // Seeding once means two draws in the same clock tick still differ.
        QSet<short> seen;
        for (int i = 0; i < 50; ++i)
            seen.insert(GetRandom(1001, 32000));
        // Allows a few repeats among 50 draws from 31000 values, but not a stream stuck on one
        // value.
        QVERIFY(seen.size() > 40);
    }

    void aFixedSeedRepeatsItsNumbers()
    {
        auto draws = [] {
            QList<double> out;
            for (int i = 0; i < 5; ++i)
                out << Rnd();
            return out;
        };
        // Reseeding with 42 must replay the same five Rnd values, and 43 must give a different
        // run.
        SeedRandom(42);
        const QList<double> first = draws();
        SeedRandom(42);
        QCOMPARE(draws(), first);
        SeedRandom(43);
        QVERIFY(draws() != first);
    }
};

QM_TEST_MAIN(TestKeys)
#include "test_keys.moc"
