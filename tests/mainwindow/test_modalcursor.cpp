// The dispatcher's hourglass and the windows its commands open, with the program's own dialog
// service: no dialog or box shows under the hourglass, and it is back for the work that goes on
// after one closes.
#include "CanvasLink.h"
#include "MainWindowTestKit.h"
#include "QtUi.h"
#include "fileservices.h"
#include "frmPrint.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

namespace {

bool Hourglass()
{
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && (c->shape() == Qt::WaitCursor || c->shape() == Qt::BusyCursor);
}

// Answers every modal window as it opens: a file dialog with the next of files ("" or none
// cancels; "type|file" chooses the type too), any other by Cancel. Notes each window's class and those shown under the hourglass.
class ModalWatch {
public:
    explicit ModalWatch(QStringList files = {}) : m_files(std::move(files))
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { answer(); });
        m_poll.start(10);
    }

    QStringList seen;
    QStringList underHourglass;

private:
    void answer()
    {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || !m->isVisible())
            return;
        const QString name = QString::fromLatin1(m->metaObject()->className());
        seen << name;
        if (Hourglass())
            underHourglass << name;
        if (auto* files = qobject_cast<QFileDialog*>(m)) {
            // "type|file" also chooses the file type whose name begins with type.
            const QStringList answer = (m_files.isEmpty() ? QString() : m_files.takeFirst()).split(QLatin1Char('|'));
            if (!answer.last().isEmpty()) {
                for (const QString& type : files->nameFilters())
                    if (answer.size() > 1 && type.startsWith(answer.first()))
                        files->selectNameFilter(type);
                // Typed into the name field, as the user does: selectFile() leaves the field alone
                // once the dialog is active and the field has the keyboard (the user may be
                // typing there), which is a matter of timing here.
                auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (!name)
                    qFatal("The file dialog has no name field");
                name->setText(answer.last());
                static_cast<QDialog*>(files)->accept(); // QFileDialog keeps its accept() protected
                return;
            }
        }
        if (auto* d = qobject_cast<QDialog*>(m))
            d->reject();
        else
            m->close();
    }

    QStringList m_files;
    QTimer m_poll;
};

// The program's own dialog service while it lives.
class ProgramUi {
public:
    ProgramUi() { Ui::install(&m_ui); }
    ~ProgramUi() { Ui::install(&TestUi()); }

private:
    QtUi m_ui;
};

} // namespace

class TestModalCursor : public MainWindowTest {
    Q_OBJECT
    QTemporaryDir dir;
    FileServices original;

private slots:
    void initTestCase()
    {
        MainWindowTest::initTestCase();
        original = FileServices::get();
    }
    void init()
    {
        MainWindowTest::init();
        FileServices::get() = original;
    }
    void cleanup()
    {
        if (frmPrint* print = frmPrint::Loaded())
            print->Unload();
        DeleteAllWindows();
    }

    void noWindowOfACommandShowsUnderTheHourglass_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("selected"); // "", "node" or "link"
        QTest::addColumn<QStringList>("files"); // the file dialogs' answers
        QTest::addColumn<QStringList>("windows");
        const QStringList none;
        const QStringList files{QStringLiteral("QFileDialog")};
        QTest::newRow("open") << "mnuFileOpen" << "" << none << files;
        QTest::newRow("save, untitled") << "mnuFileSave" << "" << none << files;
        QTest::newRow("save as") << "mnuFileSaveAs" << "" << none << files;
        QTest::newRow("save as template") << "mnuFileSaveAsTemplate" << "" << none << QStringList{"frmSaveAsTemplate"};
        QTest::newRow("import") << "mnuFileImport" << "" << none << files;
        QTest::newRow("export") << "mnuFileExport" << "" << none << files;
        QTest::newRow("export, presentation") << "mnuFileExport" << "" << QStringList{"slides.pptx"}
                                              << QStringList{"QFileDialog", "frmPowerPoint"};
        QTest::newRow("export, report") << "mnuFileExport" << "" << QStringList{"HTML|report.htm"}
                                        << QStringList{"QFileDialog", "frmExport"};
        QTest::newRow("export picture") << "mnuFileExportPicture" << "" << none << files;
        QTest::newRow("page setup") << "mnuFilePageSetup" << "" << none << QStringList{"frmPageSetup"};
        QTest::newRow("properties of nothing") << "mnuEditProperties" << "" << none << QStringList{"QMessageBox"};
        QTest::newRow("properties of a node") << "mnuEditProperties" << "node" << none << QStringList{"frmNodeDialog"};
        QTest::newRow("properties of a link") << "mnuEditProperties" << "link" << none << QStringList{"frmLinkDialog"};
        QTest::newRow("insert slice") << "mnuEditSlicesInsert" << "" << none << QStringList{"QInputDialog"};
        QTest::newRow("rename slice") << "mnuEditSlicesRename" << "" << none << QStringList{"QInputDialog"};
        QTest::newRow("delete slice") << "mnuEditSlicesDelete" << "" << none << QStringList{"QMessageBox"};
        QTest::newRow("slices") << "mnuEditSlicesSlices" << "" << none << QStringList{"frmLayers"};
        QTest::newRow("background colour") << "mnuViewBackgroundColor" << "" << none << QStringList{"QColorDialog"};
        QTest::newRow("background picture") << "mnuViewBackgroundPicture" << "" << none << files;
        QTest::newRow("timeline setup") << "mnuViewTimelineSetup" << "" << none << QStringList{"frmTimelineSetup"};
        QTest::newRow("default node") << "mnuViewDefaultNode" << "" << none << QStringList{"frmTimelineSetup"};
        QTest::newRow("levels") << "mnuViewLevels" << "" << none << QStringList{"frmLevels"};
        QTest::newRow("groups") << "mnuViewGroups" << "" << none << QStringList{"frmGroups"};
        QTest::newRow("about") << "mnuHelpAbout" << "" << none << QStringList{"frmAbout"};
        QTest::newRow("unknown key") << "mnuNoSuchCommand" << "" << none << QStringList{"QMessageBox"};
    }

    void noWindowOfACommandShowsUnderTheHourglass()
    {
        QFETCH(QString, key);
        QFETCH(QString, selected);
        QFETCH(QStringList, files);
        QFETCH(QStringList, windows);
        frmMain* w = NewWindow();
        w->show();
        // The templates bar fills itself, under its own hourglass, once the window is up.
        QTRY_VERIFY_WITH_TIMEOUT(!w->tmrBar->isActive(), PatienceMs);
        CanvasModel& canvas = *w->CurrentCanvas();
        CanvasNode* a = canvas.Nodes().Add(500, 500, 1500, 800);
        CanvasNode* b = canvas.Nodes().Add(4000, 500, 1500, 800);
        CanvasLink* link = canvas.AddLink(a, b);
        canvas.clearSelection();
        if (selected == QLatin1String("node"))
            a->setIsSelected(true);
        else if (selected == QLatin1String("link"))
            link->setIsSelected(true);
        for (QString& file : files)
            file.insert(file.indexOf(QLatin1Char('|')) + 1, dir.path() + QLatin1Char('/'));

        ProgramUi ui;
        ModalWatch watch(files);
        RunCommand(*w, key);
        QCOMPARE(watch.seen, windows);
        QVERIFY2(watch.underHourglass.isEmpty(), qPrintable(watch.underHourglass.join(QStringLiteral(", "))));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    // The work that goes on after a dialog is under the hourglass again.
    void theHourglassIsBackAfterTheDialog()
    {
        bool hourglass = false;
        FileServices::get().ExportPresentation = [&](frmMain&, const QString&) { hourglass = Hourglass(); };
        frmMain* w = NewWindow();
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(!w->tmrBar->isActive(), PatienceMs);
        ProgramUi ui;
        ModalWatch watch({dir.filePath(QStringLiteral("slides.pptx"))});
        RunCommand(*w, QStringLiteral("mnuFileExport"));
        QCOMPARE(watch.seen, QStringList{QStringLiteral("QFileDialog")});
        QCOMPARE(watch.underHourglass, QStringList());
        QVERIFY(hourglass);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }
};

QM_TEST_MAIN(TestModalCursor)
#include "test_modalcursor.moc"
