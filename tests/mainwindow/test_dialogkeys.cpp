// Enter in every dialog of the program presses the button that has the focus, else the dialog's
// default button; only a text box of several lines keeps Enter for a new line. The dialogs are
// found in the sources, so none is left out of the table.
#include "CanvasLink.h"
#include "MainWindowTestKit.h"
#include "cSlice.h"
#include "cfrmAttachment.h"
#include "clsExport.h"
#include "clsRB.h"
#include "frmAbout.h"
#include "frmAttachment.h"
#include "frmExport.h"
#include "frmFontColor.h"
#include "frmGroups.h"
#include "frmLayers.h"
#include "frmLevels.h"
#include "frmLinkDialog.h"
#include "frmNodeDialog.h"
#include "frmPageSetup.h"
#include "frmPowerPoint.h"
#include "frmPrint.h"
#include "frmPrompt.h"
#include "frmRB.h"
#include "frmSaveAsTemplate.h"
#include "frmTimelineSetup.h"
#include "timelinenodes.h"

#include <QDialogButtonBox>
#include <QDirIterator>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// What a dialog is shown on: a main window with two nodes and a link on its canvas.
struct Context {
    // Members are built in the order written: the window first, then its current canvas, then the
    // nodes and the link that use them. Moving these fields below the ones that read them would
    // hand those an unbuilt window.
    frmMain* w = NewWindow();
    CanvasModel& canvas = *w->CurrentCanvas();
    // The nodes sit on one row, one from x 500 to 2000 and one from x 4000 to 5500, so they do not
    // overlap; the link joins them.
    CanvasNode* a = canvas.Nodes().Add(500, 500, 1500, 800);
    CanvasNode* b = canvas.Nodes().Add(4000, 500, 1500, 800);
    CanvasLink* link = canvas.AddLink(a, b);
    // The slice list lives in the context, not in the dialog, so the pointer the layers dialog
    // gets stays valid for the whole test.
    QList<cSlice> slices{cSlice{QStringLiteral("Map 1"), false, false, 0, QStringLiteral("{K}")}};
    clsExport exporter;
    cfrmAttachment attachment;
    clsRB rb;
    // The export and presentation dialogs are given file names inside this temporary folder, which
    // is removed along with the context.
    QTemporaryDir dir;
    Context()
    {
        exporter.setAF(&canvas);
        exporter.setFilename(dir.filePath(QStringLiteral("report.htm")));
        // Names this test's own source file, a path that exists wherever the sources are built.
        attachment.Filename = QFileInfo(QStringLiteral(QM_TEST_SOURCE_DIR "/test_dialogkeys.cpp")).absoluteFilePath();
        // Starts with node a selected; it is also the node given to the node dialog.
        a->setIsSelected(true);
    }
    ~Context()
    {
        // A print window that a dialog left loaded is unloaded before the main window it belongs
        // to is deleted.
        if (frmPrint* print = frmPrint::Loaded())
            print->Unload();
        delete w;
    }
};

// A dialog made ready to show, and the button Enter presses when no button has the focus.
struct Made {
    QDialog* dialog;
    QPushButton* enterButton;
};

using Maker = std::function<Made(Context&)>;

// Maps each dialog class name to a function that builds the dialog over a Context. The function
// fills the fields that class reads, calls its load step where it has one, and names the button
// Enter should press. The table is built once, on first use.
const QHash<QString, Maker>& Makers()
{
    static const QHash<QString, Maker> makers = {
        {QStringLiteral("frmNodeDialog"),
         [](Context& c) -> Made {
             auto* d = new frmNodeDialog(c.w);
             d->AF = &c.canvas;
             d->oNode = c.a;
             return {d, d->OKButton};
         }},
        {QStringLiteral("frmLinkDialog"),
         [](Context& c) -> Made {
             auto* d = new frmLinkDialog(c.w);
             d->AF = &c.canvas;
             d->oLink = c.link;
             return {d, d->OKButton};
         }},
        {QStringLiteral("frmLayers"),
         [](Context& c) -> Made {
             auto* d = new frmLayers(c.w);
             d->cLayers = &c.slices;
             return {d, d->cmdOK};
         }},
        {QStringLiteral("frmGroups"),
         [](Context& c) -> Made {
             auto* d = new frmGroups(c.w);
             d->cGroups = &c.w->clsSettings().Groups();
             return {d, d->cmdOK};
         }},
        {QStringLiteral("frmLevels"),
         [](Context& c) -> Made {
             auto* d = new frmLevels(c.w);
             d->cLevels = &c.w->clsSettings().Levels();
             return {d, d->cmdOK};
         }},
        {QStringLiteral("frmAttachment"),
         [](Context& c) -> Made {
             auto* d = new frmAttachment(c.w);
             d->cData = &c.attachment;
             return {d, d->cmdOK};
         }},
        {QStringLiteral("frmTimelineSetup"),
         [](Context& c) -> Made {
             auto* d = new frmTimelineSetup(c.w);
             // Switched into timeline mode and given whatever template node is found on the
             // canvas.
             d->RunAsTimeline();
             d->AF = &c.canvas;
             d->oTemplateNode = LocateTimeLineTemplateNode(c.canvas, false);
             return {d, d->OKButton};
         }},
        {QStringLiteral("frmSaveAsTemplate"),
         [](Context& c) -> Made {
             auto* d = new frmSaveAsTemplate(c.w);
             d->AF = &c.canvas;
             d->Form_Load();
             return {d, d->cmdOK};
         }},
        {QStringLiteral("frmRB"),
         [](Context& c) -> Made {
             auto* d = new frmRB(c.w);
             d->cRB = &c.rb;
             d->Form_Load();
             // For this dialog Enter is expected to press cmdNew rather than an OK button.
             return {d, d->cmdNew};
         }},
        {QStringLiteral("frmExport"),
         [](Context& c) -> Made {
             auto* d = new frmExport(c.exporter, c.w);
             return {d, d->cmdOK};
         }},
        {QStringLiteral("frmPageSetup"),
         [](Context& c) -> Made {
             auto* d = new frmPageSetup(c.w);
             return {d, d->cmdOK};
         }},
        {QStringLiteral("frmPowerPoint"),
         [](Context& c) -> Made {
             auto* d = new frmPowerPoint(c.w);
             d->frmForm = c.w;
             d->Filename = c.dir.filePath(QStringLiteral("slides.pptx"));
             return {d, d->cmdOK};
         }},
        {QStringLiteral("frmPrompt"),
         [](Context& c) -> Made {
             auto* d = new frmPrompt(c.w);
             return {d, d->cmdYes};
         }},
        {QStringLiteral("frmFontColor"),
         [](Context& c) -> Made {
             auto* d = new frmFontColor(c.w);
             // This dialog's buttons come from a button box, so its OK button is looked up there.
             return {d, d->buttons->button(QDialogButtonBox::Ok)};
         }},
        {QStringLiteral("frmAbout"),
         [](Context& c) -> Made {
             auto* d = new frmAbout(c.w);
             return {d, d->cmdOK};
         }},
    };
    return makers;
}

// The dialog windows of the program: the classes of src/ made on QDialog, directly or through
// another, that no other class is made on.
QStringList DialogClasses()
{
    // Matches declarations such as "class frmX final : public QDialog", capturing the class and
    // the base right after the first "public". Later bases in a list, and bases that are not
    // public, are not recorded.
    static const QRegularExpression declaration(QStringLiteral("\\bclass\\s+(\\w+)\\s*(?:final\\s*)?:\\s*public\\s+(\\w+)"));
    QHash<QString, QString> baseOf;
    // Scans every header under src, in all subfolders; a header that cannot be opened is skipped.
    QDirIterator it(QStringLiteral(QM_TEST_SOURCE_DIR "/../../src"), {QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        auto matches = declaration.globalMatch(QString::fromUtf8(f.readAll()));
        while (matches.hasNext()) {
            const QRegularExpressionMatch m = matches.next();
            // A name declared in two headers keeps the base read last, since insert replaces the
            // value.
            baseOf.insert(m.captured(1), m.captured(2));
        }
    }
    // Walks the chain of bases for at most ten steps, which also ends any loop. A name with no
    // known base turns empty and ends the walk. With frmB : public frmA and frmA : public QDialog,
    // frmB reaches QDialog on the third check.
    auto isDialog = [&](QString name) {
        for (int depth = 0; depth < 10 && !name.isEmpty(); ++depth) {
            if (name == QLatin1String("QDialog"))
                return true;
            name = baseOf.value(name);
        }
        return false;
    };
    QStringList out;
    // Drops any class that another scanned class names as its base, so only the last class in each
    // chain is listed. Sorting fixes the order of the test rows.
    for (auto i = baseOf.cbegin(); i != baseOf.cend(); ++i)
        if (isDialog(i.key()) && !baseOf.values().contains(i.key()))
            out << i.key();
    out.sort();
    return out;
}

// Labels a widget for messages: its object name, else its class and its text without '&' marks.
// For example, an unnamed QPushButton with text "&Yes" gives "QPushButton Yes". The expected and
// pressed lists are compared by these labels.
QString Name(const QWidget* w)
{
    if (!w)
        return QStringLiteral("none");
    if (!w->objectName().isEmpty())
        return w->objectName();
    const QString text = w->property("text").toString().remove(QLatin1Char('&'));
    return QString::fromLatin1(w->metaObject()->className()) + (text.isEmpty() ? QString() : QLatin1Char(' ') + text);
}

// Brings the page of a tab control that holds w to the front.
void ShowPageOf(QWidget* w, QWidget* top)
{
    // A tab page's parent is the tab control's inner stack, and the stack's parent is the tab
    // control; the indexOf check rules out other grandchildren. Walking up to top turns every
    // enclosing page, so nested tabs all show w.
    for (QWidget* p = w; p && p != top; p = p->parentWidget()) {
        QWidget* stack = p->parentWidget();
        if (auto* tabs = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr); tabs && tabs->indexOf(p) >= 0)
            tabs->setCurrentWidget(p);
    }
}

// A text box of several lines takes Enter as a new line.
bool TakesEnter(const QWidget* w)
{
    // A read-only box passes Enter on to the dialog, so it is expected to press the default button
    // like any other field.
    if (auto* t = qobject_cast<const QTextEdit*>(w))
        return !t->isReadOnly();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w))
        return !t->isReadOnly();
    return false;
}

} // namespace

class TestDialogKeys : public MainWindowTest {
    Q_OBJECT
private slots:

    void enterPressesTheFocusedButtonElseTheDefault_data()
    {
        QTest::addColumn<QString>("dialog");
        // One row per dialog class found in the sources, named after the class.
        for (const QString& name : DialogClasses())
            QTest::newRow(qPrintable(name)) << name;
    }

    void enterPressesTheFocusedButtonElseTheDefault()
    {
        QFETCH(QString, dialog);
        const Maker make = Makers().value(dialog);
        // A dialog that is in the sources but not in Makers fails here instead of being skipped.
        QVERIFY2(make, qPrintable(QStringLiteral("No way to open %1 here: add it to Makers()").arg(dialog)));
        Context c;
        const Made made = make(c);
        // Declared after the context, so it is destroyed first and deletes the dialog while the
        // parent window still exists. In the other order, deleting the window would also delete
        // the dialog and leave this pointer dangling.
        std::unique_ptr<QDialog> d(made.dialog);
        QVERIFY(made.enterButton);

        // Which button Enter presses is the question here, not what the button then does.
        QStringList pressed;
        for (QPushButton* button : d->findChildren<QPushButton*>()) {
            // Every existing clicked connection is cut so a button only records its label. Left
            // connected, OK could close the dialog in the middle of the loop.
            QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
            connect(button, &QAbstractButton::clicked, this, [&pressed, button] { pressed << Name(button); });
        }
        // No window may open over the dialog meanwhile; one that does is noted and closed.
        QStringList opened;
        QTimer watch;
        // Every 20 ms, any modal window other than the dialog is recorded and closed, so a key
        // press cannot block the loop.
        connect(&watch, &QTimer::timeout, this, [&] {
            if (QWidget* m = QApplication::activeModalWidget(); m && m != d.get()) {
                opened << Name(m);
                m->close();
            }
        });
        watch.start(20);

        d->show();
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d.get()));

        QStringList wrong;
        QList<QWidget*> tried;
        int buttons = 0;
        for (QWidget* w : d->findChildren<QWidget*>()) {
            if (!(w->focusPolicy() & Qt::TabFocus))
                continue;
            // The page must be turned before the visibility check, since a widget on a hidden tab
            // page reports itself not visible.
            ShowPageOf(w, d.get());
            if (!w->isVisible() || !w->isEnabled())
                continue;
            w->setFocus(Qt::TabFocusReason);
            // The widget that ends up focused can differ from w, as with a focus proxy. Keeping a
            // list of tried widgets makes each focused widget take Enter only once.
            QWidget* focus = QApplication::focusWidget();
            if (!focus || tried.contains(focus))
                continue;
            tried << focus;
            QPushButton* button = qobject_cast<QPushButton*>(w);
            buttons += button ? 1 : 0;
            // A focused button must press itself, an editable multi-line box must press nothing
            // (the empty string), and any other field must press the dialog's default button.
            const QString expected = button ? Name(button) : TakesEnter(w) ? QString() : Name(made.enterButton);
            pressed.clear();
            QTest::keyClick(focus, Qt::Key_Return);
            // If one key presses two buttons, they join as "A,B" and never match a single label.
            if (pressed.join(QLatin1Char(',')) != expected)
                wrong << QStringLiteral("Enter on %1 pressed '%2', not '%3'")
                             .arg(Name(w), pressed.join(QLatin1Char(',')), expected);
        }
        // At least two push buttons must have taken the focus and been tried.
        QVERIFY(buttons >= 2);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        QVERIFY2(opened.isEmpty(), qPrintable(opened.join(QStringLiteral(", "))));
    }
};

QM_TEST_MAIN(TestDialogKeys)
#include "test_dialogkeys.moc"
