/*
 * Wraps the outside programs that the slide interop tests read a presentation back with. RunTool
 * is the one way each program is started; PresentationToPdf drives soffice to make the PDF,
 * ReadPdf and PdfPageImage ask poppler's pdfinfo, pdftotext, pdfimages and pdftoppm about it, and
 * WidescreenPdfProblems and SlideImageProblems turn what they learn into readable failure lines. A
 * check starts from the path PresentationToPdf returns, reads it with ReadPdf or PdfPageImage,
 * then passes the result to a problems function.
 */
#include "OfficeTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

ToolRun RunTool(const QString& program, const QStringList& arguments, const QString& home)
{
    QProcess process;
    // An empty home leaves the inherited environment untouched; otherwise only HOME is replaced.
    if (!home.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        process.setProcessEnvironment(env);
    }
    process.start(program, arguments);
    // 300000 ms is five minutes; on timeout the process is killed and reaped, so exitStatus is not
    // NormalExit and the result code is -1.
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
    }
    // The output is read only after the process has ended, standard output first, then errors
    // appended.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput() + process.readAllStandardError()};
}

QStringList MissingOfficeTools()
{
    QStringList missing;
    // Each name is looked up on the PATH; the result keeps this list's order.
    for (const char* tool : {"soffice", "pdfinfo", "pdftotext", "pdfimages", "pdftoppm"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            missing.append(QLatin1String(tool));
    return missing;
}

QString PresentationToPdf(const QString& pptx, const QString& work, QByteArray* log)
{
    const QFileInfo info(pptx);
    // The profile folder under work keeps this run apart from any other LibreOffice profile, and
    // --outdir puts the PDF next to the pptx.
    const ToolRun convert = RunTool(QStringLiteral("soffice"),
                                    {QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                                     QStringLiteral("-env:UserInstallation=file://") + QDir(work).filePath(QStringLiteral("profile")),
                                     QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), info.absolutePath(), pptx},
                                    work);
    // soffice names its output after the input's complete base name: "/t/three.pptx" gives
    // "/t/three.pdf".
    const QString pdf = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".pdf");
    if (log)
        *log = convert.out;
    // A zero exit code alone is not enough; the PDF file must also exist.
    return convert.exitCode == 0 && QFile::exists(pdf) ? pdf : QString();
}

PdfFacts ReadPdf(const QString& pdf)
{
    PdfFacts facts;
    facts.info = QString::fromUtf8(RunTool(QStringLiteral("pdfinfo"), {pdf}).out);
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)\\n")).match(facts.info);
    // Only the first "Pages:" line counts; with no match pages stays 0.
    facts.pages = pages.hasMatch() ? pages.captured(1).toInt() : 0;
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(facts.info);
    // Without a page range pdfinfo prints a single size line, for the first page; when absent
    // pageSize stays an invalid QSizeF.
    if (size.hasMatch())
        facts.pageSize = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    // "-" sends the text to standard output.
    facts.text = QString::fromUtf8(RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).out);
    // Two heading lines, then one line per image.
    const QStringList images = QString::fromUtf8(RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).out)
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // max keeps an empty or failed listing at 0 rather than -2.
    facts.images = std::max(0, int(images.size()) - 2);
    return facts;
}

QImage PdfPageImage(const QString& pdf, int page, const QString& work, int dpi)
{
    // The stem carries page and dpi, so drawings of other pages or resolutions in the same work
    // folder do not overwrite each other; -singlefile makes pdftoppm write exactly stem.png.
    const QString stem = QDir(work).filePath(QStringLiteral("page%1-%2dpi").arg(page).arg(dpi));
    const ToolRun run = RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                                            QString::number(page), QStringLiteral("-l"), QString::number(page),
                                                            QStringLiteral("-singlefile"), pdf, stem});
    return run.exitCode == 0 ? QImage(stem + QStringLiteral(".png")) : QImage();
}

bool PixelNear(const QImage& image, QPoint at, QColor colour)
{
    // A point outside the image counts as not near.
    if (!image.valid(at))
        return false;
    const QColor c(image.pixel(at));
    // Distance is the sum of the channel differences, alpha ignored: (250, 5, 0) against red (255,
    // 0, 0) gives 5 + 5 + 0 = 10, near.
    return std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) + std::abs(c.blue() - colour.blue()) < 12;
}

QStringList WidescreenPdfProblems(const PdfFacts& facts, int pages, const QStringList& titles, int images)
{
    QStringList out;
    // Both the pdfinfo page count and the number of form feeds in the text must match, so text
    // extraction that loses a page also fails.
    if (facts.pages != pages || facts.text.count(QLatin1Char('\f')) != pages)
        out.append(QStringLiteral("not %1 pages: %2").arg(pages).arg(facts.info));
    // Impress keeps lengths in hundredths of a millimetre: 960 points come back as 960.009.
    if (std::abs(facts.pageSize.width() - 960) >= 0.05 || std::abs(facts.pageSize.height() - 540) >= 0.05)
        out.append(QStringLiteral("pages not 960 x 540 points: %1").arg(facts.info));
    for (const QString& title : titles)
        if (!facts.text.contains(title))
            out.append(QStringLiteral("no title \"%1\" in: %2").arg(title, facts.text));
    if (facts.images != images)
        out.append(QStringLiteral("%1 pictures, not %2").arg(facts.images).arg(images));
    return out;
}

QStringList SlideImageProblems(const QImage& slide, const QRectF& picture, QColor colour)
{
    // The width may be one pixel off 960 but the height must be exact; the early return keeps the
    // pixel checks from running on a wrongly sized drawing.
    if (std::abs(slide.width() - 960) > 1 || slide.height() != 540)
        return {QStringLiteral("the slide is drawn %1 x %2").arg(slide.width()).arg(slide.height())};
    QStringList out;
    // At 72 dpi points are pixels: a box (66, 164, 808, 300) has its centre at (470, 314), sampled
    // at (672, 314).
    const QPoint inside = (picture.center() + QPointF(picture.width() / 4, 0)).toPoint();
    if (!PixelNear(slide, inside, colour))
        out.append(QStringLiteral("the picture's colour is not at %1, %2").arg(inside.x()).arg(inside.y()));
    // Corners five pixels in; on a 960 by 540 drawing these are (5, 5) and (954, 534).
    for (const QPoint corner : {QPoint(5, 5), QPoint(slide.width() - 6, slide.height() - 6)})
        if (!PixelNear(slide, corner, Qt::white))
            out.append(QStringLiteral("the corner at %1, %2 is not white").arg(corner.x()).arg(corner.y()));
    return out;
}
