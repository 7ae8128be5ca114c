// Builds help.pdf, the help document of the application folder, from the Markdown source beside
// this tool. The source says "@SLICE", "@NODE"... where the program says its own words; they are
// replaced by the words of the settings file, as the program replaces them in its captions, so the
// document and the windows always agree.
// Usage: qm_helpdoc <Markdown source> <folder of Settings.nml> <help.pdf>. The document replaces the
// old one only when it is complete.
#include "AppFolder.h"
#include "vocabulary.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cmath>
#include <cstdio>

namespace {
// The page is laid out in pixels of 96 to the inch, the unit of the document's own margins.
constexpr int Dpi = 96;
constexpr qreal FooterHeight = 28;

void Fail(const QString& message)
{
    std::fprintf(stderr, "qm_helpdoc: %s\n", qPrintable(message));
}

// The words of the settings file for the placeholders the program does not replace in its
// captions; the longer of two names that share a start goes first.
QString ReplaceSettingsWords(QString text)
{
    text.replace(QStringLiteral("@TITLE"), sTitle);
    text.replace(QStringLiteral("@FLATEXT"), sFlatExt);
    text.replace(QStringLiteral("@FLAT"), sFlatWord);
    text.replace(QStringLiteral("@EXT"), sMapExt);
    return ReplaceVocabulary(text);
}

// Room above headings, a little air between lines, and tables with thin rules and a shaded head.
void Style(QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        switch (format.headingLevel()) {
        case 0:
            // List items keep the plain height, which keeps their bullets and numbers on the line.
            if (!block.textList())
                format.setLineHeight(115, QTextBlockFormat::ProportionalHeight);
            break;
        case 1:
            format.setBottomMargin(12);
            break;
        case 2:
            format.setTopMargin(22);
            format.setBottomMargin(6);
            break;
        default:
            format.setTopMargin(14);
            format.setBottomMargin(4);
            break;
        }
        QTextCursor(block).setBlockFormat(format);
    }
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        const QColor rule(150, 150, 150);
        QTextTableFormat format = table->format();
        format.setBorder(0.75);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderBrush(rule);
        format.setBorderCollapse(true);
        format.setCellSpacing(0);
        format.setCellPadding(4);
        format.setTopMargin(6);
        format.setBottomMargin(6);
        table->setFormat(format);
        // Collapsed borders are drawn from the cells' own.
        for (int row = 0; row < table->rows(); ++row)
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell cell = table->cellAt(row, column);
                QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
                cellFormat.setBorder(0.75);
                cellFormat.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                cellFormat.setBorderBrush(rule);
                if (row == 0)
                    cellFormat.setBackground(QColor(232, 236, 240));
                cell.setFormat(cellFormat);
            }
    }
}

// Page breaks where a page would end badly: a heading (or a run of headings) never ends a page,
// but starts the next one together with the first line of its text, or with the whole table that
// follows it; a table shorter than a page is not split.
void KeepTogether(QTextDocument& document)
{
    const qreal page = document.pageSize().height();
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    const auto crossesPage = [&](qreal top, qreal bottom) {
        return bottom - top < page && std::floor(top / page) != std::floor(bottom / page);
    };
    const auto breakBefore = [](QTextBlock block) {
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).setBlockFormat(format);
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextTable* table = QTextCursor(block).currentTable();
        if (table) {
            // A table after a heading went with the heading; the table's own blocks are passed.
            const QTextBlock before = table->firstCursorPosition().block().previous();
            const QRectF box = layout->frameBoundingRect(table);
            if ((!before.isValid() || before.blockFormat().headingLevel() == 0) && crossesPage(box.top(), box.bottom())) {
                QTextFrameFormat format = table->frameFormat();
                format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                table->setFrameFormat(format);
            }
            block = table->lastCursorPosition().block();
            continue;
        }
        if (block.blockFormat().headingLevel() == 0)
            continue;
        const QTextBlock first = block;
        while (block.next().isValid() && block.next().blockFormat().headingLevel() != 0)
            block = block.next();
        const QTextBlock text = block.next();
        if (!text.isValid())
            continue;
        const qreal top = layout->blockBoundingRect(first).top();
        qreal bottom = 0;
        if (QTextTable* following = QTextCursor(text).currentTable())
            bottom = layout->frameBoundingRect(following).bottom();
        else if (text.layout() && text.layout()->lineCount() > 0)
            bottom = layout->blockBoundingRect(text).top() + text.layout()->lineAt(0).rect().bottom();
        else
            continue;
        if (crossesPage(top, bottom))
            breakBefore(first);
    }
}

// Paints the laid-out pages, each with the document's title and its number at the foot.
bool Paint(QTextDocument& document, QPdfWriter& pdf, const QString& title)
{
    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    const QSizeF body = document.pageSize();
    const QRectF footer(0, body.height(), body.width(), FooterHeight);
    QFont footerFont = document.defaultFont();
    footerFont.setPointSizeF(footerFont.pointSizeF() * 0.85);
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0 && !pdf.newPage())
            return false;
        painter.save();
        painter.translate(0, -page * body.height());
        document.drawContents(&painter, QRectF(QPointF(0, page * body.height()), body));
        painter.restore();
        painter.setFont(footerFont);
        painter.setPen(QColor(110, 110, 110));
        painter.drawLine(footer.topLeft() + QPointF(0, 8), footer.topRight() + QPointF(0, 8));
        painter.drawText(footer, Qt::AlignLeft | Qt::AlignBottom, title);
        painter.drawText(footer, Qt::AlignRight | Qt::AlignBottom, QString::number(page + 1));
    }
    return painter.end();
}
}

int main(int argc, char** argv)
{
    // Built on machines without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        Fail(QStringLiteral("usage: qm_helpdoc <Markdown source> <folder of Settings.nml> <help.pdf>"));
        return 2;
    }
    const QString sourcePath = QFile::decodeName(argv[1]);
    const QString settingsFolder = QFile::decodeName(argv[2]);
    const QString target = QFile::decodeName(argv[3]);

    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        Fail(QStringLiteral("cannot read %1: %2").arg(sourcePath, source.errorString()));
        return 1;
    }
    const QString markdown = QString::fromUtf8(source.readAll());
    // The settings file is found and read as the program finds and reads it, in the folder given.
    qputenv("QUILLMERE_APPDIR", QFile::encodeName(settingsFolder));
    if (!QFileInfo(AppFile(QStringLiteral("Settings.nml"))).isFile()) {
        Fail(QStringLiteral("there is no Settings.nml in %1").arg(settingsFolder));
        return 1;
    }
    LoadTitle();
    LoadSettings();
    const QString title = sTitle + QStringLiteral(" Help");

    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        Fail(QStringLiteral("cannot write %1: %2").arg(target, file.errorString()));
        return 1;
    }
    bool painted = false;
    {
        QPdfWriter pdf(&file);
        pdf.setTitle(title);
        pdf.setCreator(sTitle);
        pdf.setResolution(Dpi);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 18, 20, 14),
                                      QPageLayout::Millimeter));

        QTextDocument document;
        document.documentLayout()->setPaintDevice(&pdf);
        document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        document.setDocumentMargin(0);
        const QRectF paintRect = pdf.pageLayout().paintRectPixels(Dpi);
        document.setPageSize(QSizeF(paintRect.width(), paintRect.height() - FooterHeight));
        document.setMarkdown(ReplaceSettingsWords(markdown));
        Style(document);
        KeepTogether(document);
        painted = Paint(document, pdf, title);
    }
    if (!painted || !file.commit()) {
        Fail(QStringLiteral("cannot write %1: %2").arg(target, painted ? file.errorString() : QStringLiteral("the pages were not drawn")));
        return 1;
    }
    return 0;
}
