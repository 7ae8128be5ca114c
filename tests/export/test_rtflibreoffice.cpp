// RTF reports as a word processor reads them: LibreOffice Writer (headless) turns the option
// table's documents of the fixture slice into text, and the whole-map document of three slices
// into a PDF of three landscape pages, one slice a page; pdftoppm renders its first page for a
// look. All documents go through one LibreOffice start-up a format.
#include "ExportTestKit.h"
#include "TestMain.h"
#include "files.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace kit;

namespace {

const QStringList SliceTexts = {QStringLiteral("Second slice: kiwi"), QStringLiteral("Third slice: lime")};

// Runs a program to its end; the error text when it could not run or failed.
QString Run(const QString& program, const QStringList& args, QByteArray* out = nullptr, int timeoutMs = 120000)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return program + QStringLiteral(" did not finish");
    }
    if (out)
        *out = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
    return {};
}

}

class TestRtfLibreOffice : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QStringList tempBefore, tempAfter, mapFolder;
    QString error;

    QString rtf(int options) const { return dir.filePath(QStringLiteral("opt%1.rtf").arg(options)); }
    QString converted(const QString& rtfPath, const QString& ext) const
    {
        return dir.filePath(QStringLiteral("out/") + QFileInfo(rtfPath).completeBaseName() + u'.' + ext);
    }

    // Writer's text of a document: the lines, BOM stripped, trailing empty lines dropped.
    QStringList TextLines(const QString& path) const
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("(no text: ") + path + u')'};
        QString text = QString::fromUtf8(file.readAll());
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QStringList lines = text.split(u'\n');
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

private slots:
    void initTestCase()
    {
        UseSettings();
        for (const char* program : {"soffice", "pdftotext", "pdfinfo", "pdftoppm"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                QFAIL(qPrintable(QStringLiteral("%1 is not installed (scripts/install-deps test)").arg(program)));

        tempBefore = FilesIn(TempPath());
        FixtureWindow f;
        for (const auto& [name, options] : OptionRows)
            ExportRun(f.w.canvases[0], rtf(options)).choose(true, options, false).ok();

        // The whole map: the fixture and two slices of one node each, exported from slice 1.
        FixtureWindow m({NastyCaption, QStringLiteral("Kiwi"), QStringLiteral("Lime")});
        for (int i = 1; i < 3; ++i)
            Node(*m.w.canvases[i], SliceTexts[i - 1]);
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("map")));
        ExportRun(m.w.canvases[1], dir.filePath("map/map.rtf")).choose(true, Nodes | Picture, true).ok();
        mapFolder = FilesIn(dir.filePath("map"));
        tempAfter = FilesIn(TempPath());

        // A private profile, so that no other LibreOffice running on the machine takes the job.
        auto convert = [&](const QString& format, const QStringList& files) {
            return Run(QStringLiteral("soffice"),
                       QStringList{QStringLiteral("-env:UserInstallation=")
                                       + QUrl::fromLocalFile(dir.filePath("profile")).toString(),
                                   QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                   QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), dir.filePath("out")}
                           + files);
        };
        QStringList texts;
        for (const auto& [name, options] : OptionRows)
            texts << rtf(options);
        QString failed = convert(QStringLiteral("txt:Text (encoded):UTF8"), texts);
        if (failed.isEmpty())
            failed = convert(QStringLiteral("pdf"), {dir.filePath("map/map.rtf")});
        if (failed.isEmpty())
            failed = Run(QStringLiteral("pdftoppm"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                      QStringLiteral("1"), QStringLiteral("-r"), QStringLiteral("60"),
                                                      QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                                      converted(QStringLiteral("map.rtf"), QStringLiteral("pdf")),
                                                      QStringLiteral(QM_TEST_BINARY_DIR "/rtfmap-page1")});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    void optionTable_data() { AddOptionRows(); }

    // Writer reads every text back as it was, markup, braces, backslashes and the emoji included;
    // the picture stands in a paragraph of its own.
    void optionTable()
    {
        QFETCH(int, options);
        QStringList expected = options == NoNodes ? QStringList() : FixtureLines(options);
        expected.replaceInStrings(PictureToken, QString());
        while (!expected.isEmpty() && expected.last().isEmpty())
            expected.removeLast();
        QCOMPARE(TextLines(converted(rtf(options), QStringLiteral("txt"))), expected);
    }

    // Three landscape pages, each slice's text on its own page; nothing but the document written,
    // no temporary file left.
    void wholeMapPages()
    {
        const QString pdf = converted(QStringLiteral("map.rtf"), QStringLiteral("pdf"));
        QByteArray info;
        QVERIFY(Run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                QStringLiteral("3"), pdf},
                    &info)
                    .isEmpty());
        QVERIFY2(info.contains("Pages:           3"), info.constData());
        const QRegularExpression size(QStringLiteral("Page +\\d+ size: +([\\d.]+) x ([\\d.]+) pts"));
        int pages = 0;
        for (auto it = size.globalMatch(QString::fromLatin1(info)); it.hasNext(); ++pages) {
            const auto m = it.next();
            QVERIFY2(m.captured(1).toDouble() > m.captured(2).toDouble(), qPrintable(m.captured(0)));
        }
        QCOMPARE(pages, 3);

        const QStringList mine = {QStringLiteral("{braces}"), SliceTexts[0], SliceTexts[1]};
        for (int page = 1; page <= 3; ++page) {
            QByteArray text;
            QVERIFY(Run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                      QString::number(page), pdf, QStringLiteral("-")},
                        &text)
                        .isEmpty());
            const QString t = QString::fromUtf8(text);
            for (int i = 0; i < 3; ++i)
                QVERIFY2(t.contains(mine[i]) == (i == page - 1), qPrintable(QStringLiteral("page %1: %2").arg(page).arg(t)));
            QVERIFY2(t.contains(QStringLiteral("Map Picture (")), qPrintable(t));
        }
        QCOMPARE(mapFolder, QStringList{QStringLiteral("map.rtf")});
        QCOMPARE(tempAfter, tempBefore);
    }
};

QM_TEST_MAIN(TestRtfLibreOffice)
#include "test_rtflibreoffice.moc"
