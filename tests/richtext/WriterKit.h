#pragma once
// Our RTF as LibreOffice Writer reads it: the fixture a whole-map report writes, and Writer's
// conversion of RTF files into another format. Each conversion is one start-up of LibreOffice, by
// far the dearest part of these tests: a test program converts all its files in one.
#include "RichDocument.h"
#include "RichTestKit.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace kit {

// Two slices as a whole-map report writes them: a node block and the slice picture, a page
// break, the second slice's block.
inline RichDocument WholeMapFixture(RichDocument::Paper paper)
{
    const Font label = MakeFont(QStringLiteral("DejaVu Sans"), 12, true);
    const Font value = MakeFont(QStringLiteral("Odd {Font}; \\Name"), 10, false);
    RichDocument doc(paper);
    doc.setLandscape(true);
    auto line = [&](const QString& l, const QString& v) {
        doc.setFont(label);
        doc.insertText(l);
        doc.setFont(value);
        doc.insertText(v + QStringLiteral("\r\n"));
    };
    line("Text: ", QString::fromUtf8("<b>Tag</b> & \"quotes\" {braces} \\ caf\xc3\xa9 \xf0\x9f\x98\x80\r\nsecond line"));
    line("Other: ", QStringLiteral("tab\there") + QChar(0x07));
    line("Links To:", QString());
    line("", "05 March 2004");
    doc.insertText(QStringLiteral("\r\n \r\n \r\n"));
    line("Map Picture (Overview): ", QString());
    const int n = doc.insertPicture(Png(40, 20, Qt::red));
    doc.setPictureSize(n, doc.pictureSize(n) * 0.75);
    // The picture stays on the page before the break.
    doc.insertPageBreak();
    line("Text: ", "second slice");
    doc.insertLink(QStringLiteral("Overview"), QStringLiteral("my report_0.htm"), "lk1", "RHS");
    return doc;
}

// Runs a program to its end; its standard output.
inline QByteArray RunToEnd(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForFinished(240000)) {
        p.kill();
        p.waitForFinished();
        qWarning() << program << "did not finish";
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qWarning() << program << args << "failed with" << p.exitCode();
    return p.readAllStandardOutput();
}

// Writer converts the RTF files into the format, in one start-up, with a profile of its own in
// the folder; the paths of the results.
inline QStringList ConvertWithWriter(const QTemporaryDir& dir, const QStringList& files, const QString& format,
                                     const QString& extension)
{
    RunToEnd(QStandardPaths::findExecutable(QStringLiteral("soffice")),
             QStringList{QStringLiteral("-env:UserInstallation=file://") + dir.filePath("profile"), "--headless",
                         "--convert-to", format, "--outdir", dir.path()}
                 + files);
    QStringList results;
    for (const QString& file : files)
        results << dir.filePath(QFileInfo(file).completeBaseName() + u'.' + extension);
    return results;
}

// Fails the test when one of the programs is missing.
inline void RequirePrograms(const QStringList& programs)
{
    for (const QString& program : programs)
        QVERIFY2(!QStandardPaths::findExecutable(program).isEmpty(),
                 qPrintable(program + QStringLiteral(" is not installed (LibreOffice: libreoffice-writer-nogui, pdfinfo "
                                                     "and pdfimages: poppler-utils): scripts/install-deps test")));
}

}
