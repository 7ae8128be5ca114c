/*
 * Tests the date text layer. FormatDate writes a date with a pattern in which upper- and
 * lower-case letters both serve, ToQtDateFormat rewrites such a pattern in Qt's syntax, and
 * ReadDate parses text back, reporting success through an optional bool. Most cases are pinned to
 * 5 March 2004. A round trip over the timeline's month patterns checks that ReadDate reads back
 * whatever FormatDate writes. LocaleScope switches the default QLocale for one test and restores
 * it when the scope ends.
 */
#include "TestMain.h"
#include "dates.h"

#include <QLocale>

namespace {
// The month-text patterns the timeline offers, and its day pattern.
const QStringList TimelinePatterns = {"MMM YYYY", "MM YYYY", "MMMM YYYY", "MM YY", "MMM YY", "MMMM YY",
                                      "MM-YYYY",  "MMM-YYYY", "MMMM-YYYY", "MM-YY", "MMM-YY", "MMMM-YY"};

class LocaleScope {
public:
    // The previous default is captured before it is replaced. The destructor restores it even when
    // a failing QCOMPARE returns from the test early.
    explicit LocaleScope(const QLocale& l) : previous(QLocale()) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(previous); }

private:
    QLocale previous;
};
}

class TestDates : public QObject {
    Q_OBJECT
private slots:
    void formatDate_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        // "mmmm" and "MMMM" both give the full month name, and "ddddd" gives the locale's short
        // date. A backslash makes one letter literal, double quotes wrap literal text, and an
        // apostrophe stays as written.
        QTest::newRow("day") << "dd mmmm yyyy" << "05 March 2004";
        QTest::newRow("month") << "MMMM YYYY" << "March 2004";
        QTest::newRow("short month") << "MMM YYYY" << "Mar 2004";
        QTest::newRow("month number") << "MM YYYY" << "03 2004";
        QTest::newRow("two-digit year") << "MM YY" << "03 04";
        QTest::newRow("dash") << "MMM-YY" << "Mar-04";
        QTest::newRow("no leading zeros") << "d/m/yy" << "5/3/04";
        QTest::newRow("weekday") << "dddd, mmmm d" << "Friday, March 5";
        QTest::newRow("locale short date") << "ddddd" << "3/5/04";
        QTest::newRow("escaped letters") << "\\Y\\e\\a\\r yyyy" << "Year 2004";
        QTest::newRow("quoted text") << "\"day\" d" << "day 5";
        QTest::newRow("apostrophe") << "d 'yy" << "5 '04";
    }

    void formatDate()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QCOMPARE(FormatDate(QDate(2004, 3, 5), pattern), text);
    }

    // An invalid date formats as an empty string.
    void formatNoDate() { QCOMPARE(FormatDate(QDate(), "dd mmmm yyyy"), QString()); }

    void qtFormat_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("qt");
        // Literal text goes into apostrophe quotes: "at" becomes 'at '. A literal apostrophe
        // becomes two inside a quoted run, so "\'" gives the opening quote, two apostrophes and
        // the closing quote, then yy.
        QTest::newRow("day") << "dd mmmm yyyy" << "dd MMMM yyyy";
        QTest::newRow("upper case") << "MMMM YYYY" << "MMMM yyyy";
        QTest::newRow("literal letters quoted") << "\"at\" d" << "'at 'd";
        QTest::newRow("apostrophe doubled") << "\\'yy" << "''''yy";
    }

    void qtFormat()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, qt);
        QCOMPARE(ToQtDateFormat(pattern), qt);
    }

    void readDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        // A date with no day reads as day 1. Two-digit years pivot between 29, read as 2029, and
        // 30, read as 1930. In slash form a first number above 12 is taken as the day. Impossible
        // days, a lone month or year, two month names, a time, a five-digit year and a year below
        // 100 are refused.
        QTest::newRow("day") << "05 March 2004" << QDate(2004, 3, 5);
        QTest::newRow("month") << "March 2004" << QDate(2004, 3, 1);
        QTest::newRow("any case") << "mARCH 2004" << QDate(2004, 3, 1);
        QTest::newRow("short month") << "Mar 2004" << QDate(2004, 3, 1);
        QTest::newRow("short month with dot") << "Mar. 2004" << QDate(2004, 3, 1);
        QTest::newRow("month number") << "03 2004" << QDate(2004, 3, 1);
        QTest::newRow("month number, dash") << "03-2004" << QDate(2004, 3, 1);
        QTest::newRow("year first") << "2004-03" << QDate(2004, 3, 1);
        QTest::newRow("two numbers, two digits") << "03 04" << QDate(2004, 3, 1);
        QTest::newRow("two-digit year 29") << "Mar-29" << QDate(2029, 3, 1);
        QTest::newRow("two-digit year 30") << "Mar-30" << QDate(1930, 3, 1);
        QTest::newRow("month day year") << "March 5, 2004" << QDate(2004, 3, 5);
        QTest::newRow("weekday skipped") << "Friday, March 5, 2004" << QDate(2004, 3, 5);
        QTest::newRow("day month two-digit year") << "5 Mar 04" << QDate(2004, 3, 5);
        QTest::newRow("locale order") << "3/5/2004" << QDate(2004, 3, 5);
        QTest::newRow("month past 12 is the day") << "13/5/2004" << QDate(2004, 5, 13);
        QTest::newRow("year month day") << "2004-03-05" << QDate(2004, 3, 5);
        QTest::newRow("spaces around") << "  05 March 2004 " << QDate(2004, 3, 5);
        QTest::newRow("no such day") << "29 February 2005" << QDate();
        QTest::newRow("day 32") << "32 March 2004" << QDate();
        QTest::newRow("month 13") << "13 2004" << QDate();
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("word") << "DIAGRAM" << QDate();
        QTest::newRow("month alone") << "March" << QDate();
        QTest::newRow("year alone") << "2004" << QDate();
        QTest::newRow("two months") << "March April 2004" << QDate();
        QTest::newRow("time") << "05 March 2004 10:00" << QDate();
        QTest::newRow("five digits") << "March 20040" << QDate();
        QTest::newRow("year before 100") << "0099-03-05" << QDate();
    }

    void readDate()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        // ok starts as the opposite of the expected result, so the check proves ReadDate writes it
        // in both cases.
        bool ok = !date.isValid();
        QCOMPARE(ReadDate(text, &ok), date);
        QCOMPARE(ok, date.isValid());
    }

    void timelinePatternsReadBack()
    {
        for (const QString& pattern : TimelinePatterns + QStringList{"dd mmmm yyyy"}) {
            const bool hasDay = pattern.contains(QLatin1Char('d'));
            for (int year : {1930, 1999, 2004, 2029}) {
                for (int month = 1; month <= 12; ++month) {
                    // Day 28 exists in every month, so the day pattern can round trip over all
                    // twelve. Month-only patterns read back as day 1. Years 1930 and 2029 are the
                    // two ends of the two-digit window, so the "YY" patterns must land on them
                    // exactly.
                    const QDate date(year, month, hasDay ? 28 : 1);
                    const QString text = FormatDate(date, pattern);
                    bool ok = false;
                    QCOMPARE(ReadDate(text, &ok), date);
                    QVERIFY2(ok, qPrintable(pattern + QStringLiteral(": ") + text));
                }
            }
        }
    }

    void followsTheLocale()
    {
        LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
        const QDate date(2004, 3, 5);
        QCOMPARE(FormatDate(date, "dd mmmm yyyy"), QStringLiteral("05 März 2004"));
        QCOMPARE(ReadDate(QStringLiteral("05 März 2004")), date);
        // Under the German locale, month names are German and numbers are read day first; the
        // English name "March" is then refused.
        QCOMPARE(ReadDate(QStringLiteral("5.3.2004")), date); // day before month here
        bool ok = true;
        ReadDate(QStringLiteral("05 March 2004"), &ok);
        QVERIFY(!ok);
    }
};

QM_TEST_MAIN(TestDates)
#include "test_dates.moc"
