/*
 * Tests the path and file helpers against a QTemporaryDir that lives as long as the class. Covered
 * are name handling (AddBackslash, GetFileTitle, LongName), existence and attribute checks,
 * pattern listings, the private temporary folder and its files, whole-file reads and writes with
 * their error numbers and file modes, and the documents folder. initTestCase fills a list folder
 * once and later tests read it. Tests that need state of their own make a fresh QTemporaryDir or
 * restore environment variables through qScopeGuard. launchingAFile scripts the shared TestUi,
 * which init clears; the last test runs the real QtUi::OpenFile against a private xdg desktop.
 */
#include "AppError.h"
#include "FailureHelpers.h"
#include "QtUi.h"
#include "TestMain.h"
#include "cOpenFile.h"
#include "clsPaths.h"
#include "files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <optional>
#include <sys/stat.h>

namespace {

// Returns the permission and special bits, the low twelve mode bits, from stat, or 0 when stat
// fails.
mode_t ModeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// Creates or truncates a file with the given bytes. A failing QVERIFY returns only from Make, so
// the caller's later checks still run.
void Make(const QString& path, const QByteArray& content = {})
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Returns a marker when the file cannot be opened, so an unreadable file cannot pass as empty.
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestPaths : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Paths in the class-wide folder, which initTestCase fills and later tests add to.
    QString At(const QString& name) const { return dir.filePath(name); }

private slots:
    void initTestCase()
    {
        // A folder to list: names with and without a point, a hidden file, a folder.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("list/Sub")));
        // The files are empty. A.QMT and b.qmt differ in case for the case-insensitive matching,
        // and .hidden.qmt is there for the Hidden flag.
        for (const char* name : {"list/b.qmt", "list/A.QMT", "list/readme", "list/.hidden.qmt"})
            Make(At(QString::fromLatin1(name)));
    }

    void init() { TestUi().clear(); }

    void addBackslash_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("result");
        QTest::newRow("added") << "/home/maps" << "/" << "/home/maps/";
        QTest::newRow("already there") << "/home/maps/" << "/" << "/home/maps/";
        // An empty path becomes just the separator.
        QTest::newRow("empty") << "" << "/" << "/";
        // The separator is a parameter, so a backslash is added to a Windows-style path.
        QTest::newRow("other separator") << "C:\\Maps" << "\\" << "C:\\Maps\\";
    }

    void addBackslash()
    {
        QFETCH(QString, path);
        QFETCH(QString, separator);
        QFETCH(QString, result);
        QCOMPARE(AddBackslash(path, separator), result);
    }

    void fileTitles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QString>("title"); // "error" expects error 5
        QTest::newRow("without extension") << "/a.b/c.map" << false << "c";
        QTest::newRow("with extension") << "/a.b/c.map" << true << "c.map";
        QTest::newRow("no folder") << "c.map" << false << "c";
        // Only the last point splits off the extension.
        QTest::newRow("last point only") << "/x/archive.tar.gz" << false << "archive.tar";
        QTest::newRow("no point, extension kept") << "/x/readme" << true << "readme";
        // Without keep, a name that has no point raises InvalidProcedureCall; with keep it comes
        // back unchanged.
        QTest::newRow("no point") << "/x/readme" << false << "error";
        // A point in the folder part does not count as the extension's point.
        QTest::newRow("point only in the folder") << "/a.b/readme" << false << "error";
    }

    void fileTitles()
    {
        QFETCH(QString, path);
        QFETCH(bool, keep);
        QFETCH(QString, title);
        if (title != QLatin1String("error")) {
            QCOMPARE(GetFileTitle(path, keep), title);
            return;
        }
        AppError e = ErrorOf([&] { GetFileTitle(path, keep); });
        QCOMPARE(e.Number, ErrNo::InvalidProcedureCall);
        QVERIFY(e.Source.endsWith(QStringLiteral("\r\nGetFileTitle")));
    }

    void fileTitleKeepsTheExtension()
    {
        // FileTitle keeps the whole name, with every point in it.
        QCOMPARE(FileTitle(QStringLiteral("/maps/plan.v2.qmap")), QStringLiteral("plan.v2.qmap"));
        QCOMPARE(clsPaths().DoGetFileTitle(QStringLiteral("plan")), QStringLiteral("plan"));
    }

    void existence_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("folder");
        QTest::newRow("file") << "list/b.qmt" << true << false;
        QTest::newRow("folder") << "list/Sub" << false << true;
        QTest::newRow("missing") << "list/none" << false << false;
        QTest::newRow("empty") << "" << false << false;
        // A path below a regular file is neither a file nor a folder.
        QTest::newRow("below a file") << "list/b.qmt/x" << false << false;
    }

    void existence()
    {
        QFETCH(QString, path);
        QFETCH(bool, file);
        QFETCH(bool, folder);
        // The empty row is passed as it is, because joining it to the folder would name the folder
        // itself.
        const QString full = path.isEmpty() ? path : At(path);
        QCOMPARE(FileExists(full), file);
        QCOMPARE(DirExists(full), folder);
    }

    void attributes()
    {
        Make(At(QStringLiteral("plain")));
        Make(At(QStringLiteral("locked")));
        // No write bit for anyone, which is what makes the file read-only.
        QFile::setPermissions(At(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        QCOMPARE(GetFileAttribs(At(QStringLiteral("plain"))), FileAttribute::Normal);
        QCOMPARE(GetFileAttribs(At(QStringLiteral("locked"))), FileAttribute::ReadOnly);
        QCOMPARE(GetFileAttribs(At(QStringLiteral("list/Sub"))), FileAttribute::Directory);
        // A leading point in the name counts as hidden.
        QCOMPARE(GetFileAttribs(At(QStringLiteral("list/.hidden.qmt"))), FileAttribute::Hidden);
        QCOMPARE(GetFileAttribs(At(QStringLiteral("missing"))), FileAttribute::Missing);
    }

    void listings_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<quint32>("attributes");
        QTest::addColumn<QStringList>("names");
        // Matching ignores case, results come sorted without regard to case, and the hidden file
        // is left out.
        QTest::newRow("extension, any case") << "list/*.qmt" << 0u << QStringList{"A.QMT", "b.qmt"};
        // *.* also matches readme, a name without a point.
        QTest::newRow("*.* takes names without a point")
            << "list/*.*" << 0u << QStringList{"A.QMT", "b.qmt", "readme"};
        // The Directory flag adds folders, including . and .., sorted in among the files.
        QTest::newRow("folders too") << "list/*.*" << FileAttribute::Directory
                                     << QStringList{".", "..", "A.QMT", "b.qmt", "readme", "Sub"};
        // The Hidden flag admits .hidden.qmt.
        QTest::newRow("hidden too") << "list/*.qmt" << FileAttribute::Hidden
                                    << QStringList{".hidden.qmt", "A.QMT", "b.qmt"};
        QTest::newRow("one name") << "list/readme" << 0u << QStringList{"readme"};
        QTest::newRow("no match") << "list/*.qmap" << 0u << QStringList{};
        // A folder that does not exist gives an empty list rather than an error.
        QTest::newRow("no folder") << "missing/*.*" << 0u << QStringList{};
    }

    void listings()
    {
        QFETCH(QString, pattern);
        QFETCH(quint32, attributes);
        QFETCH(QStringList, names);
        QCOMPARE(GetFiles(At(pattern), attributes), names);
    }

    void theTemporaryFolderIsPrivate()
    {
        // TempPath must end with a slash, stay the same between calls, exist, have mode 0700 and
        // belong to the effective user.
        const QString temp = TempPath();
        QVERIFY(temp.endsWith(QLatin1Char('/')));
        QCOMPARE(TempPath(), temp);
        QVERIFY(DirExists(temp));
        QCOMPARE(ModeOf(temp), mode_t(0700));
        QVERIFY(QFileInfo(temp).ownerId() == ::geteuid());
    }

    void temporaryFiles_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("prefixAfter");
        QTest::addColumn<QString>("start");
        // An empty prefix is replaced by ABC in the name.
        QTest::newRow("empty prefix") << "" << "ABC" << "ABC";
        // Only the first three characters go into the name, and the caller's variable is left as
        // it was.
        QTest::newRow("three characters kept") << "Sorting" << "Sorting" << "Sor";
        // Slashes are dropped from the prefix, so ../x gives ..x and the file stays in the
        // temporary folder.
        QTest::newRow("no folder in the prefix") << "../x" << "../x" << "..x";
    }

    void temporaryFiles()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, prefixAfter);
        QFETCH(QString, start);
        const QString name = GetTempFile(prefix);
        QCOMPARE(prefix, prefixAfter);
        QCOMPARE(QFileInfo(name).absolutePath() + QLatin1Char('/'), TempPath());
        const QString file = QFileInfo(name).fileName();
        // The name must be the start, four upper-case hex digits and .TMP, for example
        // Sor1A2F.TMP.
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(QRegularExpression::escape(start)
                                                                        + QStringLiteral("[0-9A-F]{4}\\.TMP")))
                     .match(file)
                     .hasMatch(),
                 qPrintable(file));
        // The file must exist at once, be empty, and be readable and writable by its owner alone.
        QVERIFY(FileExists(name));
        QCOMPARE(QFileInfo(name).size(), 0);
        QCOMPARE(ModeOf(name), mode_t(0600));
    }

    void temporaryNamesAreNeverHandedOutTwice()
    {
        QSet<QString> names;
        // 300 calls with one prefix must give 300 distinct names out of the 65536 that four hex
        // digits allow.
        for (int i = 0; i < 300; ++i) {
            QString prefix = QStringLiteral("dup");
            names.insert(GetTempFile(prefix));
        }
        QCOMPARE(names.size(), 300);
    }

    // Every byte from 0 to 255 goes through Latin-1 text, so WriteFile and ReadFile must map one
    // character to one byte; WriteFile also appends CRLF.
    void everyByteRoundTrips()
    {
        QByteArray bytes;
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
        const QString text = QString::fromLatin1(bytes);
        const QString path = At(QStringLiteral("bytes.bin"));
        WriteFile(path, text);
        QCOMPARE(Bytes(path), bytes + "\r\n");
        QCOMPARE(ReadFile(path), text + QStringLiteral("\r\n"));
    }

    void readErrorsAndEmptyFiles()
    {
        Make(At(QStringLiteral("empty")));
        // An empty file reads as a null QString.
        QCOMPARE(ReadFile(At(QStringLiteral("empty"))), QString());
        AppError e = ErrorOf([&] { ReadFile(At(QStringLiteral("no-such-file"))); });
        QCOMPARE(e.Number, ErrNo::FileNotFound);
        QVERIFY(e.Source.endsWith(QStringLiteral("\r\nReadFile")));
        e = ErrorOf([&] { WriteFile(At(QStringLiteral("no-such-folder/x.txt")), QStringLiteral("x")); });
        QCOMPARE(e.Number, ErrNo::PathNotFound);
        QVERIFY(e.Source.endsWith(QStringLiteral("\r\nWriteFile")));
    }

    void writingKeepsTheFileMode_data()
    {
        QTest::addColumn<int>("mode"); // 0: no file before
        QTest::newRow("read-only") << 0444;
        QTest::newRow("normal") << 0644;
        QTest::newRow("private") << 0600;
    }

    // The mode set before the write, read-only included, must survive the rewrite. Afterwards the
    // file gets owner read and write and is removed, so each row starts with no file.
    void writingKeepsTheFileMode()
    {
        QFETCH(int, mode);
        const QString path = At(QStringLiteral("mode.txt"));
        Make(path, "old");
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
        WriteFile(path, QStringLiteral("new"));
        QCOMPARE(Bytes(path), QByteArray("new\r\n"));
        QCOMPARE(ModeOf(path), mode_t(mode));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(path);
    }

    void aNewFileIsPlain()
    {
        const QString path = At(QStringLiteral("new.txt"));
        WriteFile(path, QStringLiteral("hello"));
        QCOMPARE(Bytes(path), QByteArray("hello\r\n"));
        QCOMPARE(GetFileAttribs(path), FileAttribute::Normal);
        // Made as any new file of the user is made.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // umask can be read only by setting it, so it was set to 0 and put back at once. A new
        // file is expected at 0666 less the mask, for example 0644 under 022.
        QCOMPARE(ModeOf(path), mode_t(0666 & ~mask));
    }

    void aFailedWriteKeepsTheOldContent_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("size");
        // 100 KiB written against a 64 KiB size limit.
        QTest::newRow("large write") << 64 * 1024 << 100 * 1024;
        // Small enough to sit in the write buffer: it fails only when flushed.
        QTest::newRow("buffered write") << 1024 << 2 * 1024;
    }

    // The old file is read-only and the write runs under a size limit. WriteFile must raise, and
    // afterwards the old bytes, mode 0444 and a folder holding map.txt alone, with no hidden
    // leftover, must remain.
    void aFailedWriteKeepsTheOldContent()
    {
        QFETCH(int, limit);
        QFETCH(int, size);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("map.txt"));
        Make(path, "old content");
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);

        AppError e;
        WithFileSizeLimit(rlim_t(limit), [&] { e = ErrorOf([&] { WriteFile(path, QString(size, QLatin1Char('x'))); }); });

        QVERIFY(e.Number != 0);
        QVERIFY(e.Source.endsWith(QStringLiteral("\r\nWriteFile")));
        QCOMPARE(Bytes(path), QByteArray("old content"));
        QCOMPARE(ModeOf(path), mode_t(0444));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("map.txt")});
    }

    void longNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("result");
        // The root is canonical, so a working folder reached through a link still matches.
        const QString root = QFileInfo(QDir::currentPath()).canonicalFilePath();
        QTest::newRow("empty") << "" << "";
        // A path that does not exist yet is still made absolute against the current folder.
        QTest::newRow("not there yet, relative") << "new map.qmap" << root + "/new map.qmap";
        // The . and .. parts are resolved by text, even though none of these folders exist.
        QTest::newRow("not there yet, dots") << "/nowhere/a/../b/./new.qmap" << "/nowhere/b/new.qmap";
        // A trailing slash is kept.
        QTest::newRow("folder keeps its slash") << "/nowhere/maps/" << "/nowhere/maps/";
    }

    void longNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, result);
        QCOMPARE(clsPaths().LongName(path), result);
    }

    void longNameOfAnExistingFileFollowsLinks()
    {
        // alias is a link to list. LongName of an existing file must resolve both the link and the
        // .. step, giving the canonical path of list/b.qmt.
        QVERIFY(QFile::link(At(QStringLiteral("list")), At(QStringLiteral("alias"))));
        const QString real = QFileInfo(At(QStringLiteral("list/b.qmt"))).canonicalFilePath();
        QCOMPARE(clsPaths().LongName(At(QStringLiteral("alias/../alias/b.qmt"))), real);
    }

    void userFolders()
    {
        const QString docs = GetMyDocuments();
        QVERIFY(docs.endsWith(QLatin1Char('/')));
        QVERIFY(QDir::isAbsolutePath(docs));
        QVERIFY(!UserName().isEmpty());
    }

    // The documents folder when the account has one, else the home folder: never a folder that
    // is not there.
    void documentsFolderOrHome_data()
    {
        QTest::addColumn<bool>("hasDocuments");
        QTest::newRow("documents folder") << true;
        QTest::newRow("no documents folder") << false;
    }

    // HOME points at a fresh folder and XDG_CONFIG_HOME at one never made; the guard puts both
    // back even when a check fails.
    void documentsFolderOrHome()
    {
        QFETCH(bool, hasDocuments);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        qputenv("HOME", QFile::encodeName(home.path()));
        // No user-dirs file: the documents folder is the home's "Documents".
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
        if (hasDocuments)
            QVERIFY(QDir(home.path()).mkdir("Documents"));
        // The canonical home is expected, and in both cases the result ends with a slash.
        const QString expected = QFileInfo(home.path()).canonicalFilePath() + (hasDocuments ? "/Documents/" : "/");
        QCOMPARE(GetMyDocuments(), expected);
    }

    void launchingAFile_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("offersChoice");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QString>("why"); // the failure message's middle line
        // The prompts column lists the scripted Ui calls in order: OpenFile first, OpenFileWith
        // once OpenFile fails, and MsgBox once the launch fails.
        QTest::newRow("its program opens it") << true << true << true << true << QStringList{"OpenFile"} << "";
        QTest::newRow("no program: the choice")
            << true << false << true << true << QStringList{"OpenFile", "OpenFileWith"} << "";
        QTest::newRow("no program, no choice") << true << false << false << false
                                               << QStringList{"OpenFile", "OpenFileWith", "MsgBox"}
                                               << "No program can open the following file";
        // A file that does not exist skips OpenFileWith and goes straight to the message box.
        QTest::newRow("missing file") << false << false << true << false << QStringList{"OpenFile", "MsgBox"}
                                      << "Can not find the following file";
    }

    void launchingAFile()
    {
        QFETCH(bool, exists);
        QFETCH(bool, opens);
        QFETCH(bool, offersChoice);
        QFETCH(bool, result);
        QFETCH(QStringList, prompts);
        QFETCH(QString, why);
        // A name a shell would take apart: it must arrive whole.
        const QString path = At(QStringLiteral("it's a \"plan\"; rm -rf x $(y).qmap"));
        // Removed first, because the class folder keeps files from earlier rows.
        QFile::remove(path);
        if (exists)
            Make(path);
        TestUi().openFileResult = opens;
        TestUi().openFileWithResult = offersChoice;
        QCOMPARE(cOpenFile().LaunchFile(path), result);
        QStringList kinds;
        // Every prompt other than the message box must have been given the exact path.
        for (const FakeUi::Prompt& p : TestUi().prompts) {
            kinds << p.kind;
            if (p.kind != QLatin1String("MsgBox"))
                QCOMPARE(p.extra, path);
        }
        QCOMPARE(kinds, prompts);
        if (!result) {
            const FakeUi::Prompt box = TestUi().promptsOf(QStringLiteral("MsgBox")).front();
            // The message is a fixed first line, the row's reason, and the path in single quotes,
            // joined by CRLF.
            QCOMPARE(box.text, QStringLiteral("Cannot Launch Program! \r\n") + why + QStringLiteral("\r\n'") + path
                                   + QStringLiteral("'"));
            QCOMPARE(box.style, MsgBoxStyle::Exclamation);
            QCOMPARE(box.title, QString()); // the application title
        }
    }

    // The real service hands a file to the program the desktop names for its kind (through
    // xdg-open), and says false for a file whose kind no program opens, so that the caller can
    // tell the user instead of handing the file to nothing.
    void desktopProgramOpensAFile_data()
    {
        QTest::addColumn<bool>("program");
        QTest::newRow("a program for its kind") << true;
        QTest::newRow("no program for its kind") << false;
    }

    void desktopProgramOpensAFile()
    {
        QFETCH(bool, program);
        QTemporaryDir desk;
        QVERIFY(desk.isValid());
        // A desktop of the test's own: none of the machine's programs, xdg-open's plain way (it
        // reads desktop entries only where a display is named; nothing connects to it).
        const QList<QByteArray> names{"XDG_DATA_HOME",       "XDG_DATA_DIRS",   "XDG_CONFIG_HOME",
                                      "XDG_CONFIG_DIRS",     "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                                      "KDE_FULL_SESSION",    "GNOME_DESKTOP_SESSION_ID", "DISPLAY"};
        // Each variable is saved as set or unset, so that restore unsets the unset ones instead of
        // leaving them empty.
        QList<std::optional<QByteArray>> saved;
        for (const QByteArray& name : names)
            saved << (qEnvironmentVariableIsSet(name.constData()) ? std::optional(qgetenv(name.constData())) : std::nullopt);
        auto restore = qScopeGuard([&] {
            for (int i = 0; i < names.size(); ++i)
                saved[i] ? qputenv(names[i].constData(), *saved[i]) : qunsetenv(names[i].constData());
        });
        // Clearing these keeps the machine's desktop and session settings from choosing another
        // opener.
        for (const QByteArray& name : names)
            qunsetenv(name.constData());
        qputenv("XDG_DATA_HOME", QFile::encodeName(desk.filePath(QStringLiteral("data"))));
        // Data and config dirs point at a folder that is never made, so no system desktop entries
        // are read.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(desk.filePath(QStringLiteral("none"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(desk.filePath(QStringLiteral("config"))));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(desk.filePath(QStringLiteral("none"))));
        qputenv("DISPLAY", ":0");

        const QString opened = desk.filePath(QStringLiteral("opened"));
        const QString opener = desk.filePath(QStringLiteral("opener"));
        // The opener script writes its first argument into opened, so the test can see which path
        // arrived.
        Make(opener, "#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(opened) + "'\n");
        QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        if (program) {
            QVERIFY(QDir().mkpath(desk.filePath(QStringLiteral("data/applications"))));
            // The entry claims text/plain and receives the file as %f; without it no program is
            // registered for the .txt file.
            Make(desk.filePath(QStringLiteral("data/applications/quillmere-test-opener.desktop")),
                 "[Desktop Entry]\nType=Application\nName=Opener\nExec=" + QFile::encodeName(opener)
                     + " %f\nMimeType=text/plain;\n");
        }
        const QString file = desk.filePath(QStringLiteral("a plan.txt"));
        Make(file, "a plan\n");

        // OpenFile returns whether a program was found. The opener runs apart from the test, so
        // its output is polled for up to PatienceMs.
        QCOMPARE(QtUi().OpenFile(file), program);
        if (program) {
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(opened), PatienceMs);
            QTRY_COMPARE_WITH_TIMEOUT(Bytes(opened), QFile::encodeName(file), PatienceMs);
        }
    }
};

QM_TEST_MAIN(TestPaths)
#include "test_paths.moc"
