/*
 * The export dialog. Its options choose RTF or HTML, whether nodes and their details are listed,
 * whether every slice is exported and whether each slice's diagram is inserted as a picture.
 * Pressing OK swaps the options for a progress panel, disables both buttons and sets m_running,
 * which blocks closing and rejecting until the export returns. cmdOK_Click then exports one slice
 * through ExportSlice, joins every slice into one RTF through ExportAllRtf, or writes one HTML
 * page per slice plus a frameset and an index page through ExportAllHtml. Each of these builds its
 * content through SliceDocument, and afterwards the dialog is accepted and the target is opened.
 */
#include "frmExport.h"

#include "AppError.h"
#include "CanvasModel.h"
#include "CanvasNode.h"
#include "CanvasLink.h"
#include "CanvasPictures.h"
#include "DocumentWindow.h"
#include "Handler.h"
#include "ReplaceFile.h"
#include "RichDocument.h"
#include "Units.h"
#include "canvasops.h"
#include "cOpenFile.h"
#include "clsExport.h"
#include "clsfrmMain.h"
#include "exportfiles.h"
#include "formparts.h"
#include "keys.h"
#include "tags.h"
#include "vocabulary.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Serves as the dialog's object name and as the source named in raised errors and handler boxes.
const QString Owner = QStringLiteral("frmExport");
const QString CrLf = QStringLiteral("\r\n");

// Keeps the windows painted while an export runs; the user's input waits until it has ended.
void DoEvents() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// The slice index of the canvas in its window.
int SliceIndexOf(DocumentWindow& window, const CanvasModel& canvas)
{
    // Matches by pointer identity; the result is 0-based, as AddFlow1 takes it.
    for (int i = 0; i < window.CanvasCount(); ++i)
        if (window.AddFlow1(i) == &canvas)
            return i;
    Raise(ErrNo::ObjectNotSet, QStringLiteral("The canvas is not a slice of its window"), Owner);
}

// The canvas at the index; raises 91 for a gap in the window's canvases.
CanvasModel& CanvasAt(DocumentWindow& window, int index)
{
    CanvasModel* canvas = window.AddFlow1(index);
    if (!canvas)
        Raise(ErrNo::ObjectNotSet, QStringLiteral("Slice %1 has no canvas").arg(index), Owner);
    return *canvas;
}

// Ends the running state however the export ends.
struct RunningFlag {
    bool& flag;
    explicit RunningFlag(bool& f) : flag(f) { flag = true; }
    ~RunningFlag() { flag = false; }
};

}

// Only a pointer to exp is kept, so exp must outlive the dialog; every widget is built before
// Form_Load runs at the end.
frmExport::frmExport(clsExport& exp, QWidget* parent) : QDialog(parent), cExp(&exp)
{
    setObjectName(Owner);
    setWindowTitle(QStringLiteral("Export Settings"));

    fraOutput = new QGroupBox(QStringLiteral("&Output Options:"));
    fraOutput->setObjectName(QStringLiteral("fraOutput"));
    optOutput[0] = new QRadioButton(QStringLiteral("&Rich Text Format (RTF)"), fraOutput);
    optOutput[1] = new QRadioButton(QStringLiteral("&HTML"), fraOutput);
    optOutput[0]->setObjectName(QStringLiteral("optOutput0"));
    optOutput[1]->setObjectName(QStringLiteral("optOutput1"));
    chkNodes = new QCheckBox(QStringLiteral("Include @NODEs"), fraOutput);
    chkNodes->setObjectName(QStringLiteral("chkNodes"));
    chkDetails = new QCheckBox(QStringLiteral("Show @NODE Details"), fraOutput);
    chkDetails->setObjectName(QStringLiteral("chkDetails"));
    chkAll = new QCheckBox(QStringLiteral("Export All @SLICE's"), fraOutput);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    // All slices and the picture start checked, while nodes and details start unchecked.
    chkAll->setChecked(true);
    chkMap = new QCheckBox(QStringLiteral("Insert @SLICE as picture"), fraOutput);
    chkMap->setObjectName(QStringLiteral("chkMap"));
    chkMap->setChecked(true);
    auto* options = new QVBoxLayout(fraOutput);
    options->addWidget(optOutput[0]);
    options->addWidget(optOutput[1]);
    options->addSpacing(8);
    options->addWidget(chkNodes);
    // The details belong to the nodes: set in under them.
    auto* details = new QHBoxLayout;
    details->addSpacing(20);
    details->addWidget(chkDetails);
    options->addLayout(details);
    options->addWidget(chkAll);
    options->addWidget(chkMap);
    options->addStretch(1);

    picDoing = new QWidget;
    picDoing->setObjectName(QStringLiteral("picDoing"));
    // Node texts and tab captions are outside text: shown as they are, never read as markup, and
    // a long one is cut at the panel's edge instead of widening the dialog.
    auto plainLabel = [this](const QString& name) {
        auto* label = new QLabel(picDoing);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        return label;
    };
    lblDoing = plainLabel(QStringLiteral("lblDoing"));
    prg1 = new QProgressBar(picDoing);
    prg1->setObjectName(QStringLiteral("prg1"));
    // prg1 is later given each slice's node count as its maximum, while prg2 stays a percentage.
    prg1->setRange(0, 100);
    prg1->setValue(0);
    lblMap = plainLabel(QStringLiteral("lblMap"));
    prg2 = new QProgressBar(picDoing);
    prg2->setObjectName(QStringLiteral("prg2"));
    prg2->setRange(0, 100);
    prg2->setValue(0);
    auto* doing = new QVBoxLayout(picDoing);
    doing->addWidget(lblDoing);
    doing->addWidget(prg1);
    doing->addSpacing(8);
    doing->addWidget(lblMap);
    doing->addWidget(prg2);
    doing->addStretch(1);

    // The panel lies where the options are, behind them, until an export starts.
    m_panels = new QStackedLayout;
    m_panels->addWidget(fraOutput);
    m_panels->addWidget(picDoing);
    m_panels->setCurrentWidget(fraOutput);

    auto* buttons = OkCancelButtons(this, cmdOK, cmdCancel, QStringLiteral("O&K"), Qt::Vertical);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(m_panels, 1);
    layout->addWidget(buttons, 0, Qt::AlignTop);
    setMinimumWidth(380);

    setTabOrder(optOutput[0], optOutput[1]);
    setTabOrder(optOutput[1], chkNodes);
    setTabOrder(chkNodes, chkDetails);
    setTabOrder(chkDetails, chkAll);
    setTabOrder(chkAll, chkMap);
    setTabOrder(chkMap, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    // Fires on every toggle, by the user or by code, keeping chkDetails in step.
    connect(chkNodes, &QCheckBox::toggled, this,
            [this] { RunHandler(Owner, QStringLiteral("chkNodes_Click"), [&] { chkNodes_Click(); }); });
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // A failure shows the handler's box; the dialog then closes, keeping what was written.
        if (!RunHandler(Owner, QStringLiteral("cmdOK_Click"), [&] { cmdOK_Click(); }))
            done(QDialog::Rejected);
    });
    // Goes through reject, which does nothing while an export runs.
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // An error in Form_Load passes up out of the constructor under the name Form_Load.
    PassUp("Form_Load", [&] { Form_Load(); });
}

void frmExport::Form_Load()
{
    // Index 0 is RTF: "report.rtf" preselects RTF, while "report.htm" or "report" preselects HTML.
    optOutput[RtfChosenFor(cExp->Filename()) ? 0 : 1]->setChecked(true);
    for (QCheckBox* box : {chkMap, chkAll, chkDetails, chkNodes})
        box->setText(ReplaceVocabulary(box->text()));
    // Called directly because toggled is not emitted for the unchanged initial state; with
    // chkNodes unchecked this disables chkDetails.
    chkNodes_Click();
}

void frmExport::closeEvent(QCloseEvent* e)
{
    // While running, the window's close button is ignored.
    if (m_running) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void frmExport::reject()
{
    // Escape and Cancel both land here, and while an export runs the call is dropped.
    if (!m_running)
        QDialog::reject();
}

void frmExport::chkNodes_Click()
{
    // SliceDocument ignores details without nodes, so unchecking nodes also clears details and
    // disables them.
    if (!chkNodes->isChecked())
        chkDetails->setChecked(false);
    chkDetails->setEnabled(chkNodes->isChecked());
}

void frmExport::cmdCancel_Click() { reject(); }

void frmExport::DoStatus(const QString& text)
{
    // Events are pumped after each change so the label repaints during the synchronous export.
    lblDoing->setText(text);
    DoEvents();
}

void frmExport::SetExportFont(bool header, RichDocument& doc)
{
    Font f;
    f.Name = header ? sExportHeaderFont : sExportDataFont;
    // Rounded to a whole point size, so 11.6 becomes 12.
    f.setSize(std::nearbyint(header ? dExportHeaderSize : dExportDataSize));
    f.Bold = header ? bExportHeaderBold : bExportDataBold;
    f.Italic = header ? bExportHeaderItalic : bExportDataItalic;
    f.Underline = header ? bExportHeaderUnderline : bExportDataUnderline;
    doc.setFont(f);
}

RichDocument frmExport::SliceDocument(CanvasModel& AF)
{
    DoStatus(QStringLiteral("Initialising..."));
    // The window and slice index come from the canvas itself, so the same method serves
    // single-slice and all-slice exports.
    DocumentWindow& window = WindowOf(AF);
    clsfrmMain& document = window.clsSettings();
    const int index = SliceIndexOf(window, AF);

    RichDocument doc;
    doc.setLandscape(true);
    // Each call sets its font before inserting, so header and data runs can alternate within one
    // line.
    auto label = [&](const QString& text) {
        SetExportFont(true, doc);
        doc.insertText(text);
    };
    auto value = [&](const QString& text) {
        SetExportFont(false, doc);
        doc.insertText(text);
    };

    const bool nodes = chkNodes->isChecked();
    const bool details = nodes && chkDetails->isChecked();
    const ItemList<CanvasNode> all = AF.Nodes().items();
    // Reset for each slice; the maximum changes only when the slice has nodes, so an empty slice
    // keeps the previous one.
    prg1->setValue(prg1->minimum());
    if (all.Count() > 0)
        prg1->setMaximum(all.Count());
    for (CanvasNode* node : all) {
        // Advances for every node, including hidden and skipped ones, but never past the maximum.
        prg1->setValue(std::min(prg1->value() + 1, prg1->maximum()));
        DoStatus(QStringLiteral("Processing Node (") + node->Description() + QStringLiteral(")..."));
        if (node->Hidden() || !nodes)
            continue;
        label(QStringLiteral("Text: "));
        value(node->Description() + CrLf);
        if (details) {
            if (!node->Event().isEmpty()) {
                label(QStringLiteral("Other: "));
                value(node->Event() + CrLf);
            }
            // Timeline links (marked, not selectable) give the dates; ordinary links (selectable,
            // not marked) are listed after; a link that is both or neither goes nowhere.
            const LinkCollection links = node->NodeLinks();
            int ordinary = 0;
            for (CanvasLink* link : links) {
                if (!link->Selectable() && link->Marked()) {
                    label(QStringLiteral("Date: "));
                    value(link->DestinationNode()->Description() + CrLf);
                } else if (link->Selectable() && !link->Marked()) {
                    ++ordinary;
                }
            }
            // Counted first so that the Links To heading appears only when at least one ordinary
            // link follows; the second pass writes them in the same order.
            if (ordinary > 0) {
                label(QStringLiteral("Links To:") + CrLf);
                for (CanvasLink* link : links)
                    if (link->Selectable() && !link->Marked())
                        value(link->DestinationNode()->Description() + CrLf);
            }
            label(QStringLiteral("Level: "));
            value(document.Levels().LevelNameForKey(GetTag(*node, QStringLiteral("LEVEL"))) + CrLf);
            // One name a key, unknown keys giving empty names, so the commas stay.
            label(QStringLiteral("Groups: "));
            const QString groups = GetTag(*node, QStringLiteral("GROUP"));
            QStringList names;
            // Example: GROUP "g1,zz,g2" with only zz unknown writes the two known names with an
            // empty field between them; an empty tag writes an empty value.
            if (!groups.isEmpty())
                for (const QString& key : groups.split(u','))
                    names << document.Groups().GroupNameForKey(key);
            value(names.join(u','));
        }
        // Each node ends with two lines holding a single space.
        value(CrLf + u' ' + CrLf + u' ' + CrLf);
    }

    if (chkMap->isChecked()) {
        DoStatus(QStringLiteral("Inserting picture..."));
        // TabCaption counts from 1, hence index + 1 for the 0-based slice.
        label(sMapWord + QStringLiteral(" Picture (") + window.SSTab().TabCaption(index + 1) + QStringLiteral("): ")
              + CrLf);
        SetExportFont(false, doc);
        // Shown at three quarters of the diagram at zoom 100, within the page; drawn at twice that
        // size, so that print stays sharp. Written fast: a report is read, its bytes hardly matter.
        const QSizeF shown = SlicePictureSize(CanvasPictureArea(AF).size(), doc.printableSize());
        // Twice the shown twips converted to pixels and rounded up, at least 1 each way; the PNG
        // is rendered at 192 dpi to match, and setPictureSize then sets it to the shown twip size.
        const QSize pixels(std::max(1, int(std::ceil(shown.width() * 2 / TwipsPerPixel))),
                           std::max(1, int(std::ceil(shown.height() * 2 / TwipsPerPixel))));
        const int picture = doc.insertPicture(CanvasPicturePng(AF, pixels, 2 * 96));
        doc.setPictureSize(picture, shown);
    }
    return doc;
}

void frmExport::ExportSlice(CanvasModel& AF, const QString& filename)
{
    // The whole document is built first, so an error while building saves nothing.
    const RichDocument doc = SliceDocument(AF);
    DoStatus(QStringLiteral("Saving file..."));
    // The RTF branch writes the one file and touches no picture files.
    if (optOutput[0]->isChecked()) {
        doc.saveRtf(filename);
        return;
    }
    const int index = SliceIndexOf(WindowOf(AF), AF);
    // The pictures this program wrote for the page this one replaces go, but for those the new
    // page shows again; no other file is written over or removed.
    QStringList old = PicturesOfPage(filename);
    // The old page is read before saveHtml overwrites it, because its record identifies its
    // pictures; those count as free for the new prefix.
    const QString prefix = FreePicturePrefix(filename, index, Rnd(), int(doc.pictures().size()), old);
    doc.saveHtml(filename, prefix);
    // Names the new page reuses leave old, so only the old pictures that the new page no longer
    // writes are removed.
    for (int n = 1; n <= int(doc.pictures().size()); ++n)
        old.removeAll(QFileInfo(filename).dir().filePath(RichDocument::pictureName(prefix, n)));
    for (const QString& picture : old)
        QFile::remove(picture);
}

void frmExport::ExportAllHtml(CanvasModel& AF, const QString& target)
{
    DocumentWindow& window = WindowOf(AF);
    // The template first: without it nothing is written.
    const QString frameset
        = FramesetText(ReadFramesetTemplate(), SlicePagePath(target, 0), SlicePagePath(target, -1));
    const int count = window.CanvasCount();
    for (int i = 0; i < count; ++i) {
        lblMap->setText(window.SSTab().TabCaption(i + 1));
        // Percent done after each slice: with 3 slices it reads 33, 67 and 100.
        prg2->setValue(int(std::lround((i + 1) * 100.0 / count)));
        // Slice i goes to the target's name with _i added, such as map_0.htm, and ExportSlice
        // handles its pictures.
        ExportSlice(CanvasAt(window, i), SlicePagePath(target, i));
    }
    // The frameset goes to the target path itself, only after every page exists; a false return
    // becomes a PathFileAccess error.
    if (!WriteReplacing(target, frameset.toUtf8(), nullptr, AtLink::Replace))
        Raise(ErrNo::PathFileAccess, QStringLiteral("Path/File access error: %1").arg(target), Owner);

    // The index page: one line a tab, each a link that opens the slice's page in the frame "RHS".
    RichDocument index;
    SetExportFont(false, index);
    const int tabs = window.SSTab().TabCount();
    // Tabs count from 1 and pages from 0, so tab k links to page k - 1, with lk followed by k as
    // the third argument.
    for (int k = 1; k <= tabs; ++k) {
        index.insertLink(window.SSTab().TabCaption(k), SlicePageName(target, k - 1),
                         QStringLiteral("lk") + QString::number(k), QStringLiteral("RHS"));
        index.insertLineBreak();
    }
    DoEvents();
    // The index holds only links and line breaks, so it needs no picture prefix.
    index.saveHtml(SlicePagePath(target, -1), QString());
}

void frmExport::ExportAllRtf(CanvasModel& AF, const QString& target)
{
    // The slices are joined in memory: no temporary files to leave behind.
    DocumentWindow& window = WindowOf(AF);
    RichDocument merged;
    merged.setLandscape(true);
    const int count = window.CanvasCount();
    for (int i = 0; i < count; ++i) {
        lblMap->setText(window.SSTab().TabCaption(i + 1));
        prg2->setValue(int(std::lround((i + 1) * 100.0 / count)));
        const RichDocument slice = SliceDocument(CanvasAt(window, i));
        // A page break separates slices but never precedes the first one.
        if (i > 0)
            merged.insertPageBreak();
        merged.append(slice);
    }
    DoStatus(QStringLiteral("Saving file..."));
    merged.saveRtf(target);
}

void frmExport::cmdOK_Click()
{
    // The lambda's scope lets RunningFlag clear m_running, on return or throw, before accept or
    // the handler's done runs.
    const QString target = [&] {
        RunningFlag running(m_running);
        // The panels are swapped and the buttons disabled before any work, and DoEvents lets them
        // repaint.
        m_panels->setCurrentWidget(picDoing);
        cmdOK->setEnabled(false);
        cmdCancel->setEnabled(false);
        DoEvents();

        CanvasModel* af = cExp->AF();
        // A missing canvas raises before any file is written.
        if (!af)
            Raise(ErrNo::ObjectNotSet, QStringLiteral("Object variable not set: no canvas to export"), Owner);
        const bool rtf = optOutput[0]->isChecked();
        // The extension follows the chosen option: with HTML chosen, "report" becomes
        // "report.htm".
        const QString target = WithExportExtension(cExp->Filename(), rtf);
        if (!chkAll->isChecked())
            ExportSlice(*af, target);
        else if (rtf)
            ExportAllRtf(*af, target);
        else
            ExportAllHtml(*af, target);
        DoStatus(QStringLiteral("Opening File..."));
        return target;
    }();
    // The dialog closes before the file opens; for an all-HTML export the target opened is the
    // frameset.
    accept();
    cOpenFile().LaunchFile(target);
}
