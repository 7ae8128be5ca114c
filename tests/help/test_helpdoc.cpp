#include "AppFolder.h"
#include "CanvasView.h"
#include "MainWindowTestKit.h"
#include "PrintTestKit.h"
#include "windowmenu.h"

#include <QAction>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>

namespace {
using printkit::MissingTool;
using printkit::Tool;

// The text of a PDF with every run of white space made one space, so that a caption broken
// across two lines still reads as one, and ligatures ("\uFB01") read as their letters.
QString PdfText(const QString& pdf)
{
    const printkit::Run run = Tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (run.exitCode != 0)
        return {};
    return run.output.normalized(QString::NormalizationForm_KC).simplified();
}

// A caption as the menu shows it: without the "&" of its access letter.
QString Shown(QString caption) { return caption.remove(QRegularExpression(QStringLiteral("&(?!&)"))); }

// The texts that are not in the document, one a line.
QString Missing(const QString& text, const QStringList& wanted)
{
    QStringList missing;
    for (const QString& w : wanted)
        if (!text.contains(w))
            missing << w;
    return missing.join(QLatin1Char('\n'));
}

// The application folder's settings file with other words for the title, the map, the slice, the
// node and the link.
QByteArray OtherWords()
{
    QFile file(AppFile(QStringLiteral("Settings.nml")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString xml = QString::fromUtf8(file.readAll());
    const QList<std::pair<const char*, const char*>> words = {
        {"TITLE", "Drawbook"}, {"MAP", "Chart"}, {"SLICE", "Sheet"}, {"NODE", "Bubble"}, {"LINK", "Wire"}};
    for (const auto& [element, word] : words)
        xml.replace(QRegularExpression(QStringLiteral("<%1>[^<]*</%1>").arg(QLatin1String(element))),
                    QStringLiteral("<%1>%2</%1>").arg(QLatin1String(element), QLatin1String(word)));
    return xml.toUtf8();
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

printkit::Run BuildHelp(const QString& source, const QString& settingsFolder, const QString& target)
{
    return Tool(QStringLiteral(QM_HELPDOC_TOOL), {source, settingsFolder, target});
}
}

class TestHelpDoc : public QObject {
    Q_OBJECT
    QString text; // the shipped help document's text

private slots:
    void initTestCase()
    {
        const QString missing = MissingTool({"pdftotext"});
        QVERIFY2(missing.isEmpty(), qPrintable(missing + QStringLiteral(" is missing: scripts/install-deps test installs it")));
        LoadApplicationSettings();
        const QString pdf = AppFile(QStringLiteral("help.pdf"));
        QVERIFY2(QFileInfo(pdf).isFile(), qPrintable(pdf));
        text = PdfText(pdf);
        QVERIFY(!text.isEmpty());
    }
    void cleanup() { DeleteAllWindows(); }

    // Every menu and every command a main window offers is named in the help as the window shows
    // it: the window menu, the command table behind it, and the timeline node popup.
    void namesEveryMenuCommand()
    {
        frmMain* w = NewWindow();
        QStringList wanted;
        for (QAction* item : WindowMenuItems(*w->menuBar()))
            if (!item->isSeparator() && !item->objectName().startsWith(QLatin1String("mnuFileMRU(")))
                wanted << Shown(item->text());
        // A command of the table that the window menu shows under another caption is named as the
        // window shows it.
        const SmartMenuXP::ItemTable& table = w->SmartMenuXP1a.MenuItems;
        for (int id = 1; id <= table.Count(); ++id) {
            const SmartMenuXP::Item& item = table.at(id);
            if (item.Kind == SmartMenuXP::Separator || item.Key.startsWith(QLatin1String("mnuFileMRU|")))
                continue;
            const QAction* shown = w->MenuItem(item.Key);
            wanted << Shown(shown ? shown->text() : item.Caption);
        }
        const SmartMenuXP::ItemTable& popup = w->SMXP.MenuItems;
        for (int id = 1; id <= popup.Count(); ++id)
            if (popup.at(id).Kind == SmartMenuXP::Command)
                wanted << Shown(popup.at(id).Caption);
        wanted.removeDuplicates();
        QVERIFY(wanted.contains(QStringLiteral("Layout")));
        QVERIFY(wanted.contains(QStringLiteral("Default ") + sNodeWord + QStringLiteral("...")));
        QVERIFY(wanted.contains(QStringLiteral("UnHide")));
        const QString missing = Missing(text, wanted);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in help.pdf:\n") + missing));
    }

    // The help puts the slice tabs where the window has them: along the bottom of the drawing area.
    void placesTheSliceTabsWhereTheWindowHasThem()
    {
        frmMain* w = NewWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QTabBar* tabs = w->findChild<QTabBar*>(QStringLiteral("SSTab_ctl"));
        const QWidget* canvas = w->AddFlow1View(0);
        QVERIFY(tabs && canvas);
        QVERIFY(tabs->mapTo(w, QPoint(0, 0)).y() >= canvas->mapTo(w, QPoint(0, canvas->height())).y());
        const QString sentence = QStringLiteral("The tabs along the bottom of the drawing area are the ") + sSliceWord;
        QVERIFY2(text.contains(sentence), qPrintable(sentence));
        QVERIFY(!text.contains(QStringLiteral("tabs at the top")));
    }

    // Every shortcut key of the window menu is named in the help.
    void namesEveryShortcut()
    {
        frmMain* w = NewWindow();
        QStringList wanted;
        for (QAction* item : WindowMenuItems(*w->menuBar()))
            if (!item->shortcut().isEmpty())
                wanted << item->shortcut().toString(QKeySequence::PortableText);
        QCOMPARE(wanted.size(), 10);
        const QString missing = Missing(text, wanted);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in help.pdf:\n") + missing));
    }

    // The help speaks the words of the settings file, and no placeholder is left over.
    void usesTheSettingsWords()
    {
        for (const QString& word : {sTitle, sMapWord, sSliceWord, sNodeWord, sLinkWord, sFlatWord, sFlatExt, sMapExt})
            QVERIFY2(text.contains(word), qPrintable(word));
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("@[A-Z]"))), qPrintable(text));
        QVERIFY(text.startsWith(sTitle + QStringLiteral(" Help")));
    }

    // Other words in the settings file make a help document in those words; the file is found
    // whatever the case of its name, as the program finds it.
    void followsTheSettingsFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray settings = OtherWords();
        QVERIFY(settings.contains("<NODE>Bubble</NODE>"));
        QVERIFY(Write(dir.filePath(QStringLiteral("SETTINGS.NML")), settings));
        const QString pdf = dir.filePath(QStringLiteral("help.pdf"));
        const printkit::Run run = BuildHelp(QStringLiteral(QM_HELP_SOURCE), dir.path(), pdf);
        QCOMPARE(run.exitCode, 0);
        const QString other = PdfText(pdf);
        QVERIFY(other.startsWith(QStringLiteral("Drawbook Help")));
        for (const char* phrase : {"Default Bubble...", "Show Startup Chart", "Sheets", "Wires"})
            QVERIFY2(other.contains(QLatin1String(phrase)), phrase);
        for (const QString& word : {sNodeWord, sSliceWord, sLinkWord})
            QVERIFY2(!other.contains(word), qPrintable(word));
    }

    // A build that cannot read its source or settings, or cannot write the document, fails with a
    // message and leaves the document there was.
    void refusesWhatItCannotUse_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("settings");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        QTest::newRow("no source") << "missing.md" << true << "help.pdf" << "cannot read";
        QTest::newRow("no settings file") << QM_HELP_SOURCE << false << "help.pdf" << "no Settings.nml";
        QTest::newRow("target folder missing") << QM_HELP_SOURCE << true << "none/help.pdf" << "cannot write";
    }
    void refusesWhatItCannotUse()
    {
        QFETCH(QString, source);
        QFETCH(bool, settings);
        QFETCH(QString, target);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (settings)
            QVERIFY(QFile::copy(AppFile(QStringLiteral("Settings.nml")), dir.filePath(QStringLiteral("Settings.nml"))));
        const QByteArray before("the help there was");
        QVERIFY(Write(dir.filePath(QStringLiteral("help.pdf")), before));

        QProcess tool;
        tool.start(QStringLiteral(QM_HELPDOC_TOOL),
                   {QDir(dir.path()).absoluteFilePath(source), dir.path(), dir.filePath(target)});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QVERIFY(tool.exitCode() != 0);
        QVERIFY2(QString::fromUtf8(tool.readAllStandardError()).contains(message), qPrintable(message));
        QFile kept(dir.filePath(QStringLiteral("help.pdf")));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), before);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("none"))));
    }
};

QM_TEST_MAIN(TestHelpDoc)
#include "test_helpdoc.moc"
