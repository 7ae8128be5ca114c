#pragma once
// The rich-text export's fixtures: a headless window whose slices hold the nodes a report must
// cope with, the export fonts and words of a settings file, running the export dialog's OK
// without a screen, and the text lines of an exported HTML page as an XML reader sees them.
#include "CanvasLink.h"
#include "CanvasModel.h"
#include "CanvasNode.h"
#include "HeadlessWindow.h"
#include "clsExport.h"
#include "frmExport.h"
#include "tags.h"
#include "timelinenodes.h"
#include "vocabulary.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace kit {

// The text of a node with markup, the characters RTF escapes, CR LF and a character beyond 16 bits.
inline const QString NastyText = QString::fromUtf8("<b>Tag</b> & \"quotes\" {braces} \\ back\r\nsecond \xf0\x9f\x98\x80");
inline const QString NastyCaption = QStringLiteral("Overview <b>&amp;</b>");
inline const QString PictureToken = QStringLiteral("[picture]");

// The words and export fonts of a settings file. The sizes round half to even: 10.5 to 10, 11.5 to 12.
inline void UseSettings()
{
    sMapWord = QStringLiteral("Map");
    sSliceWord = QStringLiteral("Slice");
    sNodeWord = QStringLiteral("Node");
    sExportHeaderFont = QStringLiteral("DejaVu Sans");
    dExportHeaderSize = 10.5;
    bExportHeaderBold = true;
    bExportHeaderItalic = false;
    bExportHeaderUnderline = false;
    sExportDataFont = QStringLiteral("DejaVu Serif");
    dExportDataSize = 11.5;
    bExportDataBold = false;
    bExportDataItalic = false;
    bExportDataUnderline = false;
}

inline CanvasNode* Node(CanvasModel& c, const QString& text, double left = 600, double top = 600)
{
    CanvasNode* n = c.Nodes().Add(left, top, 1500, 600);
    n->setDescription(text);
    return n;
}

// One slice holding: a hidden marker node; a node with every detail (second text, a date, two
// ordinary links, a level and two groups, all named with markup); a node whose only link is its
// timeline link; a node whose GROUP holds two keys of no group; and the month node dating makes.
inline void FillFixtureSlice(HeadlessWindow& w, CanvasModel& c)
{
    LocateTemplateNode(c, true);
    CanvasNode* every = Node(c, NastyText, 600, 600);
    CanvasNode* dated = Node(c, QStringLiteral("Only dated"), 3000, 600);
    CanvasNode* unknown = Node(c, QStringLiteral("Unknown groups"), 3000, 2000);
    every->setEvent(QStringLiteral("Other & <i>more</i>"));
    const auto level = w.document.Levels().Create(QStringLiteral("<Lvl> & \"q\""), false, 0xFF);
    const auto g1 = w.document.Groups().Create(QStringLiteral("G & <1>"), false);
    const auto g2 = w.document.Groups().Create(QStringLiteral("{G2}"), false);
    SetTag(*every, QStringLiteral("LEVEL"), level->Key);
    SetTag(*every, QStringLiteral("GROUP"), g1->Key + u',' + g2->Key);
    every->OutLinks().Add(dated);
    every->OutLinks().Add(unknown);
    SetTag(*unknown, QStringLiteral("GROUP"), QStringLiteral("{NO-SUCH-GROUP},{NOR-THIS}"));
    LocateTimelineNode(c, QStringLiteral("05 March 2004"), true, every);
    LocateTimelineNode(c, QStringLiteral("05 March 2004"), true, dated);
}

// The lines the fixture slice gives, as the option table of the export says.
enum Options { NoNodes = 0, Nodes = 1, Details = 2, Picture = 4 };

// The rows of the option table, by name.
inline const QList<std::pair<const char*, int>> OptionRows = {{"nodes off, picture off", NoNodes},
                                                              {"nodes, no details", Nodes},
                                                              {"details", Nodes | Details},
                                                              {"picture", Nodes | Details | Picture},
                                                              {"picture alone", Picture}};
// A test's _data: the column "options" with a row each.
inline void AddOptionRows()
{
    QTest::addColumn<int>("options");
    for (const auto& [name, options] : OptionRows)
        QTest::newRow(name) << options;
}
inline QStringList FixtureLines(int options, const QString& caption = NastyCaption)
{
    const QStringList gap = {QStringLiteral(" "), QStringLiteral(" ")};
    QStringList lines;
    auto block = [&](const QString& text, const QStringList& details) {
        lines << QStringLiteral("Text: ") + text;
        if (options & Details)
            lines << details;
        else
            lines << QString();
        lines << gap;
    };
    if (options & Nodes) {
        block(QString::fromUtf8("<b>Tag</b> & \"quotes\" {braces} \\ back\nsecond \xf0\x9f\x98\x80"),
              {"Other: Other & <i>more</i>", "Date: 05 March 2004", "Links To:", "Only dated", "Unknown groups",
               "Level: <Lvl> & \"q\"", "Groups: G & <1>,{G2}"});
        block(QStringLiteral("Only dated"), {"Date: 05 March 2004", "Level: ", "Groups: "});
        block(QStringLiteral("Unknown groups"), {"Level: ", "Groups: ,"});
        block(QStringLiteral("March 2004"), {"Level: ", "Groups: "});
    }
    if (options & Picture)
        lines << QStringLiteral("Map Picture (") + caption + QStringLiteral("): ") << PictureToken;
    // A node text's own line break makes two lines.
    return lines.join(u'\n').split(u'\n');
}

// A window of count slices, captioned as given, the first filled with the fixture.
struct FixtureWindow {
    HeadlessWindow w;
    explicit FixtureWindow(const QStringList& captions = {NastyCaption})
    {
        // The window starts with the canvas of its first slice.
        while (w.canvases.size() < captions.size())
            w.AddCanvas();
        w.tabs.captions = captions;
        FillFixtureSlice(w, *w.canvases[0]);
    }
};

// Sets the dialog's choices and presses OK without showing it; the export runs to its end.
struct ExportRun {
    clsExport exp;
    std::unique_ptr<frmExport> dialog;
    ExportRun(CanvasModel* canvas, const QString& filename)
    {
        exp.setAF(canvas);
        exp.setFilename(filename);
        dialog = std::make_unique<frmExport>(exp);
    }
    ExportRun& choose(bool rtf, int options, bool all)
    {
        dialog->optOutput[rtf ? 0 : 1]->setChecked(true);
        dialog->chkNodes->setChecked(options & Nodes);
        dialog->chkDetails->setChecked(options & Details);
        dialog->chkMap->setChecked(options & Picture);
        dialog->chkAll->setChecked(all);
        return *this;
    }
    void ok() { dialog->cmdOK->click(); }
};

// The page's text as lines: a line break ends a line, a picture is the line PictureToken. The
// page must read as well-formed XML to the end; images collects the pictures' src attributes.
inline QStringList HtmlLines(const QString& path, QStringList* images = nullptr, QString* error = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot open ") + path;
        return {};
    }
    QXmlStreamReader xml(&file);
    QString text;
    int inSpan = 0; // every text of a page stands in a span
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("span"))
                ++inSpan;
            else if (xml.name() == QLatin1String("br"))
                text += u'\n';
            else if (xml.name() == QLatin1String("img")) {
                text += PictureToken;
                if (images)
                    *images << xml.attributes().value(QStringLiteral("src")).toString();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("span")) {
            --inSpan;
        } else if (xml.isCharacters() && inSpan) {
            text += xml.text();
        }
    }
    if (error && xml.hasError())
        *error = xml.errorString() + QStringLiteral(" at line ") + QString::number(xml.lineNumber());
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(u'\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The names in a folder, sorted.
inline QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}
