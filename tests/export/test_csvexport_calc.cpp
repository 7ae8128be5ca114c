// LibreOffice Calc opens an exported slice as a comma-separated file (comma, double quote,
// UTF-8) and prints it to PDF: every record is a row, and a text with a line break stays in one
// cell. The first page is rendered to csvexport_calc.png in the build folder to look at.
#include "CsvTable.h"
#include "ExportMap.h"
#include "TestMain.h"
#include "mapsave.h"
#include "test_csvexchange_kit.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// A program run to its end; its output, or "FAILED: " and its output.
class Run {
public:
    Run(const QString& program, const QStringList& args)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, args);
    }
    QString output(int timeoutMs = 180000)
    {
        if (!m_process.waitForFinished(timeoutMs) || m_process.exitCode() != 0)
            return QStringLiteral("FAILED: ") + QString::fromUtf8(m_process.readAll());
        return QString::fromUtf8(m_process.readAll());
    }

private:
    QProcess m_process;
};

} // namespace

class TestCsvExportCalc : public QObject {
    Q_OBJECT

private slots:
    void calcOpensTheExport()
    {
        if (QStandardPaths::findExecutable("soffice").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
            QSKIP("LibreOffice or poppler is not installed (scripts/install-deps test installs both)");
        SetExchangeWords();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        HeadlessWindow w;
        BuildExchangeSlice(w);
        w.document.setDatabase(dir.filePath("calc.qmap"));
        QVERIFY(DoSave(w));
        const QString csv = dir.filePath("slice.csv");
        ExportMap(w, 0, csv);

        // Calc prints the file and writes back what it read side by side, each with a profile of
        // its own: a start of LibreOffice is most of the test's time.
        const auto profile = [&](const char* name) {
            return QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.filePath(name)).toString();
        };
        // What Calc read, written back as comma-separated text: a record a row, each text whole in
        // its cell (Calc ends lines inside a cell with LF alone). Texts starting "=" go out as
        // they are, so they round-trip; a spreadsheet that evaluates formulas on import takes
        // them as formulas, which is why this reading turns that off (the last option).
        const QString back = dir.filePath("back");
        Run printing("soffice", {profile("print-profile"), "--headless", "--infilter=CSV:44,34,76,1", "--convert-to", "pdf",
                                 "--outdir", dir.path(), csv});
        Run reading("soffice", {profile("read-profile"), "--headless",
                                "--infilter=CSV:44,34,76,1,,0,true,false,false,false,false,,false",
                                "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", back, csv});
        const QString printed = printing.output();
        const QString read = reading.output();
        QVERIFY2(QFile::exists(dir.filePath("slice.pdf")), qPrintable(printed));
        QVERIFY2(QFile::exists(back + "/slice.csv"), qPrintable(read));
        const CsvTable table = CsvTable::ReadFile(back + "/slice.csv");
        QStringList descriptions, texts;
        for (const CsvRecord& r : table.records()) {
            descriptions << r.text("Description");
            texts << r.text("Text");
        }
        QCOMPARE(table.columns(), ExchangeColumns());
        QCOMPARE(descriptions, QStringList({"Tom's \"plan\", part 1\nsecond line", "=SUM(A1:A2)",
                                            QString::fromUtf8("Über 計画 \xF0\x9F\x98\x80"), "", "", ""}));
        QCOMPARE(texts, QStringList({"", "", "", "", "from \"a\", to b", ""}));

        const QString png = QStringLiteral(QM_TEST_BINARY_DIR "/csvexport_calc");
        QFile::remove(png + ".png");
        const QString rendered = Run("pdftoppm", {"-png", "-f", "1", "-l", "1", "-r", "80", "-singlefile",
                                                  dir.filePath("slice.pdf"), png})
                                     .output();
        QVERIFY2(QFile::exists(png + ".png"), qPrintable(rendered));
    }
};

QM_TEST_MAIN(TestCsvExportCalc)
#include "test_csvexport_calc.moc"
