#pragma once
// Helpers of the main window's tests: windows made and closed the way the program does it, and
// a registry that starts empty for each test.
#include "CanvasModel.h"
#include "CanvasNode.h"
#include "NodeCollection.h"
#include "RegistryHive.h"
#include "TestMain.h"
#include "clsfrmMain.h"
#include "frmMain.h"
#include "mapsave.h"
#include "vocabulary.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QPointer>

// The settings file of the application folder, read as start-up reads it.
inline void LoadApplicationSettings()
{
    LoadTitle();
    LoadSettings();
}

// A new main window, loaded; the test closes it (or deletes it) when done.
inline frmMain* NewWindow() { return new frmMain; }

// A new main window, shown and active, so that keys reach it; nullptr when it did not become active.
inline frmMain* NewActiveWindow()
{
    frmMain* w = NewWindow();
    w->show();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w) ? w : nullptr;
}

// Writes a map of one empty slice at the path (its folder made first).
inline void MakeMap(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    auto* w = new frmMain;
    w->clsSettings().setDatabase(path);
    DoSave(*w);
    delete w;
}

// The texts of the canvas's visible nodes in order (the hidden default nodes left out), each
// followed by "|" and its second text when asked.
inline QStringList VisibleTexts(CanvasModel& canvas, bool withSecondText = false)
{
    QStringList texts;
    for (int i = 0; i < canvas.Nodes().Count(); ++i) {
        const CanvasNode* node = canvas.Nodes().at(i);
        if (!node->Hidden())
            texts << node->Description() + (withSecondText ? QLatin1Char('|') + node->Event() : QString());
    }
    return texts;
}

// Writes the bytes as the whole file at path.
inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Chooses the window-menu item with that name as the user does; it must be there and enabled.
inline void ChooseMenuItem(frmMain& w, const QString& name)
{
    QAction* item = w.MenuItem(name);
    QVERIFY2(item && item->isEnabled(), qPrintable(name));
    item->trigger();
}

// Chooses the entry with that text in the combo as the user does (the font boxes, say).
inline void Choose(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Closes the window as the user's close box does; true when it went.
inline bool CloseWindow(QPointer<frmMain> w)
{
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return w.isNull();
}

// Every main window still open, deleted without a close.
inline void DeleteAllWindows()
{
    for (frmMain* w : frmMain::Windows())
        delete w;
}

// Runs a command key through the window's dispatcher, as a menu choice does (a key no menu item
// carries is added to the command table first).
struct CommandTestAccess {
    static void Run(frmMain& w, const QString& key)
    {
        SmartMenuXP::ItemTable& t = w.SmartMenuXP1a.MenuItems;
        int id = t.Key2ID(key);
        if (id == 0)
            id = t.AddItem(QStringLiteral("mnuFile"), key, SmartMenuXP::Command, key);
        w.SmartMenuXP1_Click(id);
    }
};
inline void RunCommand(frmMain& w, const QString& key) { CommandTestAccess::Run(w, key); }

// The per-user and machine-wide registry of the test, emptied.
inline void ClearRegistry()
{
    QFile::remove(registry::RegistryHive::CurrentUser().fileName());
    QFile::remove(registry::RegistryHive::LocalMachine().fileName());
}

// The frame of the main window's tests: the application folder's settings read once, and before
// each test no prompts recorded and an empty registry; after it, no window left open. A test with
// more to set up declares its own slot and calls this one first.
class MainWindowTest : public QObject {
    Q_OBJECT

protected slots:
    void initTestCase() { LoadApplicationSettings(); }
    void init()
    {
        TestUi().clear();
        TestUi().memoryLoad = 35;
        TestUi().tickStep = 0;
        ClearRegistry();
    }
    void cleanup() { DeleteAllWindows(); }
};

// A copy of the application folder's files (not the program) that a test may change; it is the
// application folder while the object lives.
class TempAppFolder {
public:
    TempAppFolder() : m_previous(qgetenv("QUILLMERE_APPDIR"))
    {
        const QDir from(QString::fromLocal8Bit(m_previous));
        QDirIterator it(from.path(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            if (QFileInfo(source).isExecutable())
                continue;
            const QString target = m_dir.filePath(from.relativeFilePath(source));
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(source, target);
        }
        qputenv("QUILLMERE_APPDIR", m_dir.path().toLocal8Bit());
    }
    ~TempAppFolder() { qputenv("QUILLMERE_APPDIR", m_previous); }
    TempAppFolder(const TempAppFolder&) = delete;
    TempAppFolder& operator=(const TempAppFolder&) = delete;

    QString path(const QString& name = {}) const { return name.isEmpty() ? m_dir.path() : m_dir.filePath(name); }
    // Writes a file (its folder made first).
    void write(const QString& name, const QByteArray& bytes = {}) const
    {
        QDir().mkpath(QFileInfo(path(name)).path());
        QFile f(path(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

private:
    QByteArray m_previous;
    QTemporaryDir m_dir;
};
