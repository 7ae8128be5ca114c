// Saving a map: a round trip of every kind of value, the document state after a save, and saves
// that fail without touching the map file.
#include "CanvasModel.h"
#include "FailureHelpers.h"
#include "HeadlessWindow.h"
#include "MapDump.h"
#include "MapTestKit.h"
#include "NamedPipe.h"
#include "TestMain.h"
#include "daotest.h"
#include "errnumbers.h"
#include "files.h"
#include "mapload.h"
#include "mapsave.h"
#include "tags.h"
#include "vocabulary.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

QByteArray Png(QColor colour)
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

CanvasNode* AddNode(CanvasModel& c, const QString& text, double left)
{
    CanvasNode* n = c.Nodes().Add(left, 300, 1200, 600);
    n->setDescription(text);
    n->setKey(GetGUID());
    return n;
}

CanvasNode* Marker(CanvasModel& c, const QString& text)
{
    CanvasNode* n = AddNode(c, text, 0);
    n->setHidden(true);
    n->setSelectable(false);
    return n;
}

// Attaches the file to the node; bytes, unless null, are first written as the file.
void Attach(clsfrmMain& doc, const CanvasNode* node, const QString& file, bool embed, const QByteArray& bytes)
{
    if (!bytes.isNull()) {
        QDir().mkpath(QFileInfo(file).path());
        QVERIFY(WriteBytes(file, bytes));
    }
    auto a = doc.Attachments().add();
    a->Node = node->Key();
    a->Filename = file;
    a->Embed = embed;
}

// A map with a value of every kind that is easy to lose: quotes, commas and line breaks in
// every text, letters beyond ASCII, fonts shared and not, pictures, hidden marker nodes, links
// with bends, groups, levels, hyperlinks, linked and embedded attachments (two of one name), and
// a drawing order that is not the order of making.
void BuildTrickyMap(HeadlessWindow& w, const QString& folder)
{
    clsfrmMain& doc = w.document;
    doc.Groups().Create("Group with 'quote'", false);
    doc.Levels().Create("High, 'quoted'", false, 0x00336699);
    auto group = [&](const char* name) { return doc.Groups().KeyForGroupName(name); };
    auto level = [&](const char* name) { return doc.Levels().KeyForLevelName(name); };

    w.AddCanvas();
    w.tabs.setTabCount(2);
    w.tabs.captions = QStringList({"Tom's \"plan\", part 1", QString::fromUtf8("Über 計画\r\nzwei")});
    CanvasModel& one = *w.canvases[0];
    CanvasModel& two = *w.canvases[1];
    one.setBackColor(0x00E0FFFF);
    one.setGridLines(true);
    one.setxZoom(150);
    one.setyZoom(150);
    one.setTag("|TM_ALIGN=2|MISSING=True");
    two.setPicture(CanvasPicture::fromData(Png(Qt::blue)));
    two.setxZoom(120);
    two.setyZoom(120);

    CanvasNode* n1 = AddNode(one, "It's \"quoted\", with, commas\r\nand a line", 100);
    n1->setEvent("second, 'text'\r\nline 2");
    n1->setShape(5);
    n1->setShapeOrientation(2);
    n1->setDrawStyle(1);
    n1->setDrawWidth(2.5);
    n1->setxTextMargin(10);
    n1->setyTextMargin(20);
    n1->setShadow(2);
    n1->setPicturePos(3);
    n1->setAutoSize(1);
    n1->setAlignment(4);
    n1->setTransparent(true);
    n1->setMarked(true);
    n1->setFillColor(0x00112233);
    n1->setBorderColor(0x80000005); // a system colour
    n1->setForeColor(0x00FFFFFF);
    n1->setPicture(CanvasPicture::fromData(Png(Qt::red)));
    SetTag(*n1, "GROUP", group("General") + "," + group("Tasks"));
    SetTag(*n1, "LEVEL", level("Urgent"));
    SetTag(*n1, "HYPER", "Yes");

    CanvasNode* n2 = AddNode(one, QString::fromUtf8("Ünïcödé 日本語 ✓"), 2000);
    Font special;
    special.Name = "DejaVu Sans";
    special.setSize(10.5);
    special.Bold = special.Italic = special.Underline = special.Strikethrough = true;
    n2->setFont(special);
    SetTag(*n2, "GROUP", group("Group with 'quote'"));
    SetTag(*n2, "LEVEL", level("High, 'quoted'"));

    CanvasNode* n3 = AddNode(one, "shares the first font", 4000);
    CanvasNode* keyless = AddNode(one, "no key yet", 6000);
    keyless->setKey(QString());

    Marker(one, "TEMPLATE NODE");
    SetTag(*Marker(one, "TIMELINE TEMPLATE NODE"), "DATE_FORMAT", "MMM YYYY");
    SetTag(*Marker(one, "DIAGRAM"), "THEDATE", "DIAGRAM");

    CanvasLink* l12 = n1->OutLinks().Add(n2);
    l12->setPoints({{700, 900}, {900, 1500}, {1900, 1500}, {2600, 900}});
    l12->setText("link, 'text'\r\n2");
    l12->setFont(special);
    l12->setStyle(3);
    l12->setArrowSource(7);
    l12->setArrowMiddle(2);
    l12->setArrowSizeDest(2);
    l12->setJumpStyle(1);
    l12->setLineColor(0x000000FF);
    CanvasLink* l23 = n2->OutLinks().Add(n3);
    l23->setHidden(true);
    CanvasLink* l31 = n3->OutLinks().Add(n1);
    l31->setRigid(true);
    l31->setOriented(true);
    l31->setMarked(true);
    l31->setSelectable(false);
    n1->setZOrderPos(0);
    l12->setZOrderPos(1);

    CanvasNode* m1 = AddNode(two, "m1", 100);
    m1->setPicture(CanvasPicture::fromData(Png(Qt::red)));
    m1->OutLinks().Add(AddNode(two, "m2", 3000));

    auto to = doc.Hyperlinks().add(n1->Key());
    to->Node = n1->Key();
    to->Slice = 2;
    to->SliceKey = w.tabs.TabKey(1);
    auto other = doc.Hyperlinks().add(n2->Key());
    other->Node = n2->Key();
    other->Map = "/maps/other's map, 2.qmm";
    other->DestNode = "{00000000-0000-0000-0000-000000000001}";

    Attach(doc, n1, folder + "/a/notes.txt", true, "alpha\r\n");
    Attach(doc, n2, folder + "/b/notes.txt", true, QByteArray("\0\xff\x01", 3));
    Attach(doc, n3, "/somewhere/linked file's, 1.txt", false, QByteArray());
}

// Loads the map into the window; the extracted copies of its embedded files.
QStringList EmbeddedCopies(HeadlessWindow& w, const QString& path)
{
    w.document.setDatabase(path);
    if (!DoLoad(w))
        return {};
    QStringList copies;
    for (const auto& a : w.document.Attachments())
        if (a->Embed)
            copies << a->Filename;
    return copies;
}

// A name of so many bytes in the file system's encoding: three-byte characters as far as they
// go when wide, else letters, then letters and the extension.
QString NameOfBytes(int bytes, bool wide, const QString& extension)
{
    QString name;
    int left = bytes - int(extension.toUtf8().size());
    for (; wide && left >= 3; left -= 3)
        name += QChar(0x5B57);
    return name + QString(left, QLatin1Char('a')) + extension;
}

// The tricky map saved as folder/map.qmm.
void SaveTrickyMap(const QString& folder)
{
    HeadlessWindow w;
    BuildTrickyMap(w, folder);
    w.document.setDatabase(folder + "/map.qmm");
    QVERIFY(DoSave(w));
}

// The bytes of the embedded files' copies of the map, loaded into a new window.
QByteArrayList EmbeddedBytes(const QString& path)
{
    HeadlessWindow w;
    QByteArrayList bytes;
    for (const QString& copy : EmbeddedCopies(w, path))
        bytes << ReadBytes(copy);
    return bytes;
}

// The working folder is folder while the object lives.
class WorkingFolder {
public:
    explicit WorkingFolder(const QString& folder) : previous_(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~WorkingFolder() { QDir::setCurrent(previous_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    QString previous_;
};

// Changes the file once while something reads it: its first read waits (a fanotify permission
// event) while a thread hands change a descriptor of the file open for writing, so that the
// change falls between the reader's opening and its end however the threads are scheduled;
// changed() tells whether that came and change answered true. Holding a read needs the
// superuser: watching() is false without.
class ChangeWhileRead {
public:
    ChangeWhileRead(const QString& path, std::function<bool(int)> change)
    {
        events_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
        if (events_ < 0
            || ::fanotify_mark(events_, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD, QFile::encodeName(path).constData()) != 0)
            return;
        thread_ = std::thread([this, path, change] {
            while (!stop_) {
                pollfd ready{events_, POLLIN, 0};
                fanotify_event_metadata event{};
                if (::poll(&ready, 1, 10) <= 0 || ::read(events_, &event, sizeof event) < qint64(sizeof event))
                    continue;
                const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
                changed_ = fd >= 0 && change(fd);
                ::close(fd);
                const fanotify_response allow{event.fd, FAN_ALLOW};
                ::write(events_, &allow, sizeof allow);
                ::close(event.fd);
                // Without the watch, every later read goes through.
                ::close(std::exchange(events_, -1));
                break;
            }
        });
    }
    ~ChangeWhileRead()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (events_ >= 0)
            ::close(events_);
    }
    ChangeWhileRead(const ChangeWhileRead&) = delete;
    ChangeWhileRead& operator=(const ChangeWhileRead&) = delete;
    bool watching() const { return thread_.joinable(); }
    bool changed() const { return changed_; }

private:
    int events_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> changed_{false};
};

// The files of a folder other than those named.
QStringList Leftovers(const QString& folder, const QStringList& known)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& k : known)
        names.removeAll(k);
    return names;
}

} // namespace

class TestMapSave : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    int n_ = 0;

    QString Folder()
    {
        const QString f = dir_.filePath(QStringLiteral("f%1").arg(++n_));
        QDir().mkpath(f);
        return f;
    }

    // A window holding a map of a few nodes, saved as path.
    void SavedMap(HeadlessWindow& w, const QString& path, int nodes)
    {
        for (int i = 0; i < nodes; ++i)
            AddNode(*w.canvases[0], QStringLiteral("node %1 %2").arg(i).arg(QString(40, 'x')), 100 * i);
        w.document.setDatabase(path);
        QVERIFY(DoSave(w));
    }

    // A map of one node with two embedded files, good.txt and bad.bin, saved as map; then the
    // file's chain of pages that holds bad.bin is broken, so that it cannot be read to its end.
    void MapWithADamagedAttachment(const QString& folder, const QString& map)
    {
        HeadlessWindow w;
        CanvasNode* n = AddNode(*w.canvases[0], "node", 0);
        Attach(w.document, n, folder + "/good.txt", true, "good bytes");
        Attach(w.document, n, folder + "/bad.bin", true, QByteArray(40000, 'D'));
        w.document.setDatabase(map);
        QVERIFY(DoSave(w));
        QVERIFY(BreakOverflowChain(map, 'D'));
    }

private slots:
    void initTestCase() { sTitle = QStringLiteral("Quillmere"); }
    void init()
    {
        TestUi().clear();
        TestUi().memoryLoad = 35;
    }

    // Saved, loaded into a fresh window and saved again, a map gives the same rows but for
    // the values made new at every save or load.
    void aRoundTripKeepsEveryValue()
    {
        const QString folder = Folder();
        HeadlessWindow w;
        BuildTrickyMap(w, folder);
        const QString first = folder + "/first.qmm";
        TestUi().fileAnswers << first;
        QVERIFY(DoSave(w));
        const QString again = folder + "/again.qmm";
        w.document.setDatabase(again);
        QVERIFY(DoSave(w));
        QCOMPARE(DumpMap(again), DumpMap(first));

        HeadlessWindow loaded;
        loaded.document.setDatabase(first);
        QVERIFY(DoLoad(loaded));
        const QString second = folder + "/second.qmm";
        loaded.document.setDatabase(second);
        QVERIFY(DoSave(loaded));
        const QStringList a = DumpMap(first), b = DumpMap(second);
        for (int i = 0; i < std::max(a.size(), b.size()); ++i)
            QCOMPARE(b.value(i), a.value(i));

        // What the rows stand for arrived in the window.
        QCOMPARE(loaded.tabs.captions, w.tabs.captions);
        for (int s = 0; s < 2; ++s)
            QCOMPARE(DrawnTexts(*loaded.canvases[s]), DrawnTexts(*w.canvases[s]));
        CanvasModel& one = *loaded.canvases[0];
        QCOMPARE(one.Tag(), QString("|TM_ALIGN=2|MISSING=True"));
        QCOMPARE(one.xZoom(), 150);
        QCOMPARE(loaded.canvases[1]->xZoom(), 0);
        QCOMPARE(loaded.canvases[1]->Picture(), w.canvases[1]->Picture());
        CanvasNode* n1 = one.nodeAt(one.nodeCount() - 1); // created last: in front
        QCOMPARE(n1->Description(), w.canvases[0]->nodeAt(0)->Description());
        QCOMPARE(n1->Event(), QString("second, 'text'\r\nline 2"));
        QCOMPARE(n1->BorderColor(), OleColor(0x80000005));
        QCOMPARE(n1->Picture(), w.canvases[0]->nodeAt(0)->Picture());
        QCOMPARE(loaded.document.Groups().GroupNameForKey(GetTag(*n1, "GROUP")), QString("General,Tasks"));
        QCOMPARE(loaded.document.Hyperlinks()[n1->Key()]->SliceKey, loaded.tabs.TabKey(1));
        QCOMPARE(one.Nodes().Item(w.canvases[0]->nodeAt(1)->Key())->Font(), w.canvases[0]->nodeAt(1)->Font());
        QVERIFY(!w.canvases[0]->nodeAt(3)->Key().isEmpty());
    }

    // Two embedded files of one name each get a copy of their own, and their bytes outlive the
    // copies.
    void embeddedFilesOfOneNameStayApart()
    {
        const QString folder = Folder();
        SaveTrickyMap(folder);
        HeadlessWindow second;
        const QStringList copies = EmbeddedCopies(second, folder + "/map.qmm");
        QCOMPARE(copies.size(), 2);
        QVERIFY(copies[0] != copies[1]);
        for (const QString& c : copies) {
            QCOMPARE(QFileInfo(c).fileName(), QString("notes.txt"));
            QVERIFY(c.startsWith(TempPath()));
        }
        QCOMPARE(ReadBytes(copies[0]), QByteArray("alpha\r\n"));
        QCOMPARE(ReadBytes(copies[1]), QByteArray("\0\xff\x01", 3));

        QVERIFY(QFile::remove(copies[1]));
        second.document.setDatabase(folder + "/again.qmm");
        QVERIFY(DoSave(second));
        QCOMPARE(EmbeddedBytes(folder + "/again.qmm"), QByteArrayList({"alpha\r\n", QByteArray("\0\xff\x01", 3)}));
    }

    // The bytes of a copy that is gone come from the map file read last: through saves over the
    // map itself, and after the file they were first read from is gone.
    void theBytesOfAGoneCopyOutliveSavesOverTheMap()
    {
        const QString folder = Folder();
        SaveTrickyMap(folder);
        HeadlessWindow second;
        for (const QString& copy : EmbeddedCopies(second, folder + "/map.qmm"))
            QVERIFY(QFile::remove(copy));
        QVERIFY(DoSave(second));
        QVERIFY(DoSave(second));
        second.document.setDatabase(folder + "/moved.qmm");
        QVERIFY(DoSave(second));
        QVERIFY(QFile::remove(folder + "/map.qmm"));
        QVERIFY(DoSave(second));
        QCOMPARE(EmbeddedBytes(folder + "/moved.qmm"), QByteArrayList({"alpha\r\n", QByteArray("\0\xff\x01", 3)}));
    }

    // A stored name never leads out of the copy's own folder.
    void anEmbeddedFileNameLosesItsFolders_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("name");
        QTest::newRow("unix path") << "/home/someone/doc.txt" << "doc.txt";
        QTest::newRow("windows path") << "C:\\Users\\someone\\doc.txt" << "doc.txt";
        QTest::newRow("climbing") << "../../../etc/passwd" << "passwd";
        QTest::newRow("only dots") << ".." << "attachment";
        QTest::newRow("dots inside") << "a..b.txt" << "ab.txt";
        // Names a file system allows stay as they are; longer ones are cut, keeping the extension.
        for (bool wide : {false, true}) {
            const char* kind = wide ? "3-byte" : "ASCII";
            for (int bytes : {240, 241, 255})
                QTest::addRow("%s, %d bytes", kind, bytes)
                    << "C:\\maps\\" + NameOfBytes(bytes, wide, ".txt") << NameOfBytes(bytes, wide, ".txt");
            for (int bytes : {256, 300, 765})
                QTest::addRow("%s, %d bytes", kind, bytes) << "/maps/" + NameOfBytes(bytes, wide, ".txt")
                                                           << NameOfBytes(wide ? 253 : 255, wide, ".txt");
        }
        QTest::newRow("300 bytes, no extension") << QString(300, 'b') << QString(255, 'b');
    }
    void anEmbeddedFileNameLosesItsFolders()
    {
        QFETCH(QString, stored);
        QFETCH(QString, name);
        const QString path = dir_.filePath(QStringLiteral("named%1.qmm").arg(++n_));
        MakeHandMadeMap(path);
        {
            auto db = dao::OpenDatabase(path);
            InsertRow(*db, "Attachments", {{"Key", "K"}, {"NodeKey", "A"}, {"Filename", stored}, {"Embed", true},
                                           {"Data", QByteArray("data")}});
        }
        HeadlessWindow w;
        w.document.setDatabase(path);
        QVERIFY(DoLoad(w));
        const QString copy = w.document.Attachments()[1]->Filename;
        QCOMPARE(QFileInfo(copy).fileName(), name);
        QCOMPARE(QFileInfo(QFileInfo(copy).path()).path() + "/", TempPath());
        QCOMPARE(ReadBytes(copy), QByteArray("data"));
    }

    // A file of the private temporary folder goes when the program ends: linked, it is saved
    // embedded all the same.
    void aLinkedFileOfTheTemporaryFolderIsSavedEmbedded()
    {
        const QString folder = Folder();
        QTemporaryDir inTemp(TempPath() + "linked-XXXXXX");
        const QString file = inTemp.filePath("copy.txt");
        HeadlessWindow w;
        Attach(w.document, AddNode(*w.canvases[0], "node", 0), file, false, "temporary");
        w.document.setDatabase(folder + "/map.qmm");
        QVERIFY(DoSave(w));
        QVERIFY(w.document.Attachments()[1]->Embed);
        QVERIFY(inTemp.remove());
        HeadlessWindow loaded;
        const QStringList copies = EmbeddedCopies(loaded, folder + "/map.qmm");
        QCOMPARE(copies.size(), 1);
        QCOMPARE(ReadBytes(copies[0]), QByteArray("temporary"));
    }

    // An embedded file of a name that is long but allowed saves, opens under its own name, and
    // saves and opens again.
    void longAttachmentNamesSaveAndOpenAgain_data()
    {
        QTest::addColumn<QString>("name");
        for (bool wide : {false, true})
            for (int bytes : {240, 241, 255})
                QTest::addRow("%s, %d bytes", wide ? "3-byte" : "ASCII", bytes) << NameOfBytes(bytes, wide, ".txt");
    }
    void longAttachmentNamesSaveAndOpenAgain()
    {
        QFETCH(QString, name);
        const QString folder = Folder();
        HeadlessWindow w;
        Attach(w.document, AddNode(*w.canvases[0], "node", 0), folder + "/" + name, true, "long named");
        w.document.setDatabase(folder + "/map.qmm");
        QVERIFY(DoSave(w));
        for (const QString& map : {QString("map.qmm"), QString("again.qmm")}) {
            HeadlessWindow loaded;
            const QStringList copies = EmbeddedCopies(loaded, folder + "/" + map);
            QCOMPARE(copies.size(), 1);
            QCOMPARE(QFileInfo(copies[0]).fileName(), name);
            QCOMPARE(ReadBytes(copies[0]), QByteArray("long named"));
            loaded.document.setDatabase(folder + "/again.qmm");
            QVERIFY(DoSave(loaded));
        }
        QCOMPARE(TestUi().promptsOf("MsgBox").size(), 0);
    }

    // A map file of a name that is long but allowed saves, opens and is saved over again; a name
    // longer than a file system allows is refused clearly before anything is written.
    void longMapNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<long>("error");
        for (bool wide : {false, true}) {
            const char* kind = wide ? "3-byte" : "ASCII";
            for (int bytes : {240, 241, 255})
                QTest::addRow("%s, %d bytes", kind, bytes) << NameOfBytes(bytes, wide, ".qmm") << 0L;
            for (int bytes : {256, 300})
                QTest::addRow("%s, %d bytes", kind, bytes) << NameOfBytes(bytes, wide, ".qmm") << long(ErrNo::BadFileName);
        }
    }
    void longMapNames()
    {
        QFETCH(QString, name);
        QFETCH(long, error);
        const QString folder = Folder();
        const QString path = folder + "/" + name;
        HeadlessWindow w;
        AddNode(*w.canvases[0], "kept", 0);
        w.document.setDatabase(path);
        const AppError e = ErrorOf([&] { QVERIFY(DoSave(w)); });
        QCOMPARE(e.Number, error);
        if (error) {
            QVERIFY2(e.Description.contains(path), qPrintable(e.Description));
            QCOMPARE(Leftovers(folder, {}), QStringList());
            return;
        }
        for (int again = 0; again < 2; ++again) {
            HeadlessWindow loaded;
            loaded.document.setDatabase(path);
            QVERIFY(DoLoad(loaded));
            QCOMPARE(DrawnTexts(*loaded.canvases[0]), QStringList({"kept"}));
            QVERIFY(DoSave(loaded));
        }
        QCOMPARE(Leftovers(folder, {name}), QStringList());
    }

    // An embedded file that cannot be extracted (here: the disk is full) is reported once, by
    // name; the rest of the map loads, and the next save keeps its bytes.
    void anAttachmentThatCannotBeExtractedStaysInTheMap()
    {
        const QString folder = Folder();
        HeadlessWindow w;
        CanvasNode* n = AddNode(*w.canvases[0], "node", 0);
        const QByteArray big(64 * 1024, 'b');
        Attach(w.document, n, folder + "/small.txt", true, "small");
        Attach(w.document, n, folder + "/big.bin", true, big);
        w.document.setDatabase(folder + "/map.qmm");
        QVERIFY(DoSave(w));

        HeadlessWindow loaded;
        loaded.document.setDatabase(folder + "/map.qmm");
        bool done = false;
        WithFileSizeLimit(1024, [&] { done = DoLoad(loaded); });
        QVERIFY(done);
        QCOMPARE(DrawnTexts(*loaded.canvases[0]), QStringList({"node"}));
        const auto boxes = TestUi().promptsOf("MsgBox");
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].text.contains("'big.bin'") && !boxes[0].text.contains("small.txt"), qPrintable(boxes[0].text));
        QCOMPARE(ReadBytes(loaded.document.Attachments()[1]->Filename), QByteArray("small"));
        QVERIFY(!FileExists(loaded.document.Attachments()[2]->Filename));

        loaded.document.setDatabase(folder + "/again.qmm");
        QVERIFY(DoSave(loaded));
        QCOMPARE(EmbeddedBytes(folder + "/again.qmm"), QByteArrayList({"small", big}));
    }

    // An embedded file that could not be extracted keeps its bytes in the map file, and every
    // save takes them from there: never from a file at the name the map holds, wherever that
    // name leads. The box names the file and why no copy was made.
    void anAttachmentNotExtractedIsSavedFromTheMap_data()
    {
        QTest::addColumn<QString>("temp");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("why");
        const QList<QPair<QString, QString>> temps = {{"missing", "Path not found"},
                                                      {"full", "The disk is full"},
                                                      {"out of inodes", "no more files can be made there"}};
        for (const auto& [temp, why] : temps)
            for (const char* stored : {"absolute", "relative", "plain"})
                QTest::addRow("%s, %s name", qPrintable(temp), stored) << temp << QString(stored) << why;
    }
    void anAttachmentNotExtractedIsSavedFromTheMap()
    {
        QFETCH(QString, temp);
        QFETCH(QString, stored);
        QFETCH(QString, why);
        const QString folder = Folder();
        const QString work = folder + "/work";
        const QString decoy = work + (stored == "plain" ? "/doc.txt" : "/mine/doc.txt");
        const QString name = stored == "absolute" ? decoy : stored == "relative" ? QString("mine/doc.txt") : QString("doc.txt");
        QDir().mkpath(work + "/mine");
        QVERIFY(WriteBytes(decoy, "a file of the user's"));
        const QByteArray bytes("the map's own bytes");
        const QString map = folder + "/map.qmm";
        {
            HeadlessWindow w;
            Attach(w.document, AddNode(*w.canvases[0], "node", 0), folder + "/doc.txt", true, bytes);
            w.document.setDatabase(map);
            QVERIFY(DoSave(w));
        }
        ExecuteOn(map, QStringLiteral("UPDATE [Attachments] SET [Filename]='%1'").arg(name));

        WorkingFolder here(work);
        HeadlessWindow loaded;
        loaded.document.setDatabase(map);
        bool done = false;
        if (temp == "missing") {
            TempFolderGone gone;
            QVERIFY(gone.ok());
            done = DoLoad(loaded);
        } else {
            SmallFileSystem small(TempPath(), temp == "full" ? "size=4k,mode=0700" : "nr_inodes=2,mode=0700");
            if (!small.ok())
                QSKIP("mounting a small file system needs the superuser");
            if (temp == "full")
                WriteBytes(TempPath() + "filler", QByteArray(4096, 'f'));
            done = DoLoad(loaded);
        }
        QVERIFY(done);
        const auto boxes = TestUi().promptsOf("MsgBox");
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].text.contains("'doc.txt'") && boxes[0].text.contains(why), qPrintable(boxes[0].text));

        // Saved under another name, then over itself: the bytes stay the map's.
        loaded.document.setDatabase(folder + "/again.qmm");
        QVERIFY(DoSave(loaded));
        QVERIFY(DoSave(loaded));
        QCOMPARE(EmbeddedBytes(folder + "/again.qmm"), QByteArrayList({bytes}));
        QCOMPARE(ReadBytes(decoy), QByteArray("a file of the user's"));
    }

    // A map whose embedded value cannot be read to its end (its chain of pages is broken) loads
    // untitled, with one box that names that file and what becomes of it; every save, under
    // another name or over the map when the user names it, writes the rest and leaves that one
    // out, and a save under another name leaves the damaged file as it was.
    void aDamagedAttachmentIsLeftOutAndTheRestSaves()
    {
        const QString folder = Folder();
        const QString map = folder + "/damaged.qmm";
        MapWithADamagedAttachment(folder, map);
        if (QTest::currentTestFailed())
            return;
        const QByteArray damaged = FileHash(map);

        HeadlessWindow loaded;
        loaded.document.setDatabase(map);
        QVERIFY(DoLoad(loaded));
        QCOMPARE(DrawnTexts(*loaded.canvases[0]), QStringList({"node"}));
        auto boxes = TestUi().promptsOf("MsgBox");
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].text.contains("'bad.bin'") && boxes[0].text.contains("damaged") && boxes[0].text.contains("left out")
                     && boxes[0].text.contains(map) && !boxes[0].text.contains("good.txt"),
                 qPrintable(boxes[0].text));
        QCOMPARE(loaded.document.Attachments().count(), 1);
        QVERIFY(!loaded.document.Dirty);
        QCOMPARE(loaded.document.Database(), QString());
        QCOMPARE(loaded.caption, loaded.document.WindowCaption());

        const QString other = folder + "/saved as.qmm";
        loaded.document.setDatabase(other);
        QVERIFY(DoSave(loaded));
        QCOMPARE(FileHash(map), damaged);
        loaded.document.setDatabase(map);
        QVERIFY(DoSave(loaded));
        QCOMPARE(TestUi().promptsOf("MsgBox").size(), 1);
        for (const QString& saved : {other, map}) {
            HeadlessWindow again;
            again.document.setDatabase(saved);
            QVERIFY(DoLoad(again));
            QCOMPARE(DrawnTexts(*again.canvases[0]), QStringList({"node"}));
            QCOMPARE(again.document.Attachments().count(), 1);
            QCOMPARE(ReadBytes(again.document.Attachments()[1]->Filename), QByteArray("good bytes"));
        }
        QCOMPARE(TestUi().promptsOf("MsgBox").size(), 1);
    }

    // Saving a map read with a damaged attachment left out: where the name chosen is the file it
    // was read from (by any path), the question says that replacing it loses that attachment and
    // names it, and No keeps the file's bytes; any other file that exists gets the plain question.
    void replacingTheFileADamagedMapCameFromSaysWhatIsLost_data()
    {
        QTest::addColumn<QString>("chosen"); // "map", "link" to the map, "other" file, "new" name
        QTest::addColumn<bool>("yes");
        QTest::newRow("the file it came from, No") << "map" << false;
        QTest::newRow("the file it came from, Yes") << "map" << true;
        QTest::newRow("a link to it, No") << "link" << false;
        QTest::newRow("another file, No") << "other" << false;
        QTest::newRow("another file, Yes") << "other" << true;
        QTest::newRow("a new name") << "new" << true;
    }
    void replacingTheFileADamagedMapCameFromSaysWhatIsLost()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, yes);
        const QString folder = Folder();
        const QString map = folder + "/damaged.qmm";
        MapWithADamagedAttachment(folder, map);
        if (QTest::currentTestFailed())
            return;
        const QString other = folder + "/other.qmm";
        QVERIFY(QFile::copy(map, other));
        const QString link = folder + "/link.qmm";
        QVERIFY(QFile::link(map, link));
        const QString target = chosen == "map"     ? map
                               : chosen == "link"  ? link
                               : chosen == "other" ? other
                                                   : folder + "/new.qmm";
        const QByteArray before = FileHash(target);

        HeadlessWindow loaded;
        loaded.document.setDatabase(map);
        QVERIFY(DoLoad(loaded));
        TestUi().clear();
        TestUi().fileAnswers << target;
        TestUi().msgBoxAnswers << (yes ? MsgBoxResult::Yes : MsgBoxResult::No);
        QCOMPARE(DoSave(loaded), yes);

        const auto boxes = TestUi().promptsOf("MsgBox");
        if (chosen == "new") {
            QCOMPARE(boxes.size(), 0);
        } else {
            QCOMPARE(boxes.size(), 1);
            // The save dialog left the question to the save.
            QVERIFY(!(TestUi().promptsOf("Save").value(0).style & FileDialogFlags::OverwritePrompt));
            if (chosen == "other")
                QCOMPARE(boxes[0].text, "The file '" + target + "' already exists.\r\nDo you want to replace it?");
            else
                QVERIFY2(boxes[0].text.contains(target) && boxes[0].text.contains("'bad.bin'")
                             && boxes[0].text.contains("left out") && boxes[0].text.contains("loses")
                             && !boxes[0].text.contains("good.txt")
                             && boxes[0].text.endsWith("Do you want to replace it?"),
                         qPrintable(boxes[0].text));
        }
        QCOMPARE(FileHash(target) == before, !yes);
        QCOMPARE(loaded.document.Database(), yes ? target : QString());
        if (yes && chosen == "map") {
            // The file holds nothing more that the map lacks: saving over it again, the dialog asks
            // its plain question.
            TestUi().clear();
            TestUi().fileAnswers << map;
            loaded.document.setDatabase(QString());
            QVERIFY(DoSave(loaded));
            QVERIFY(TestUi().promptsOf("Save").value(0).style & FileDialogFlags::OverwritePrompt);
            QVERIFY(TestUi().promptsOf("MsgBox").isEmpty());
        }
    }

    // An embedded file is read as any file a user names: a named pipe or a device is refused at
    // once with its name, the map stays as it was, and the next save is refused alike, never held.
    void anAttachmentThatIsNoFileIsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("named pipe") << "pipe" << "is a named pipe, not a file";
        QTest::newRow("/dev/zero") << "device" << "is a device, not a file";
    }
    void anAttachmentThatIsNoFileIsRefusedAtOnce()
    {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        const QString folder = Folder();
        const QString path = folder + "/map.qmm";
        HeadlessWindow w;
        SavedMap(w, path, 2);
        const QString file = kind == "pipe" ? folder + "/notes.txt" : QString("/dev/zero");
        std::optional<NamedPipe> pipe;
        if (kind == "pipe")
            QVERIFY(pipe.emplace(file).made());
        Attach(w.document, w.canvases[0]->nodeAt(0), file, true, QByteArray());
        w.document.Dirty = true;
        const QByteArray before = FileHash(path);

        QList<AppError> errors;
        for (int save = 0; save < 2; ++save)
            errors << ErrorOf([&] { DoSave(w); });

        for (const AppError& e : errors) {
            QCOMPARE(e.Number, long(ErrNo::PathFileAccess));
            QVERIFY2(e.Description.contains(file) && e.Description.contains(says), qPrintable(e.Description));
        }
        QVERIFY2(!pipe || !pipe->waited(), "waited on the named pipe");
        QCOMPARE(FileHash(path), before);
        QCOMPARE(Leftovers(folder, {"map.qmm", "notes.txt"}), QStringList());
        QVERIFY(w.document.Dirty);
    }

    // An embedded file that changes while a save reads it (grows, shrinks, is written over) is
    // refused clearly, never saved cut at its length when opened; the map stays as it was.
    void anAttachmentThatChangesWhileSavedIsRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("grows") << "grows";
        QTest::newRow("shrinks") << "shrinks";
        QTest::newRow("written over") << "written";
    }
    void anAttachmentThatChangesWhileSavedIsRefused()
    {
        QFETCH(QString, change);
        const QString folder = Folder();
        const QString path = folder + "/map.qmm";
        HeadlessWindow w;
        SavedMap(w, path, 2);
        const QString file = folder + "/growing.log";
        constexpr int length = 16 << 20;
        Attach(w.document, w.canvases[0]->nodeAt(0), file, true, QByteArray(length, 'a'));
        // Written long ago: a write now shows in its time however coarse the clock.
        const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), old, 0), 0);
        w.document.Dirty = true;
        const QByteArray before = FileHash(path);

        AppError e;
        {
            ChangeWhileRead changer(file, [&](int fd) {
                if (change == "grows")
                    return ::pwrite(fd, "more", 4, length) == 4;
                if (change == "shrinks")
                    return ::ftruncate(fd, length / 2) == 0;
                return ::pwrite(fd, "b", 1, length - 1) == 1;
            });
            if (!changer.watching())
                QSKIP("Only the superuser can hold a read of a file while it is changed.");
            e = ErrorOf([&] { DoSave(w); });
            QVERIFY(changer.changed());
        }
        QCOMPARE(e.Number, long(ErrNo::PathFileAccess));
        QVERIFY2(e.Description.contains(file) && e.Description.contains("changed while it was being read"),
                 qPrintable(e.Description));
        QCOMPARE(FileHash(path), before);
        QCOMPARE(Leftovers(folder, {"map.qmm", "growing.log"}), QStringList());
        QVERIFY(w.document.Dirty);
    }

    // A save into a folder that is not there says so and names it, also where the map's name is
    // a link into such a folder; nothing is written.
    void aSaveIntoAMissingFolderSaysSo_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("the folder is missing") << false;
        QTest::newRow("the name is a link into a missing folder") << true;
    }
    void aSaveIntoAMissingFolderSaysSo()
    {
        QFETCH(bool, throughLink);
        const QString folder = Folder();
        const QString missing = folder + "/gone";
        const QString path = throughLink ? folder + "/link.qmm" : missing + "/map.qmm";
        if (throughLink)
            QVERIFY(QFile::link(missing + "/map.qmm", path));
        HeadlessWindow w;
        AddNode(*w.canvases[0], "node", 0);
        w.document.setDatabase(path);
        const AppError e = ErrorOf([&] { DoSave(w); });
        QCOMPARE(e.Number, long(ErrNo::PathNotFound));
        QCOMPARE(e.Description, QStringLiteral("Path not found: %1").arg(missing));
        QCOMPARE(Leftovers(folder, throughLink ? QStringList{"link.qmm"} : QStringList{}), QStringList());
        QVERIFY(!QFileInfo::exists(missing));
    }

    // A save on a disk that fills up on the way says the disk is full and names the map, whatever
    // part of the new copy found no room; the map stays as it was and nothing is left beside it.
    void aSaveOnANearlyFullDiskSaysSo_data()
    {
        QTest::addColumn<int>("room");
        QTest::newRow("no room for the blank map") << 8 * 1024;
        QTest::newRow("no room for the rows") << int(QFileInfo(qEnvironmentVariable("QUILLMERE_APPDIR") + "/template.tpl").size()) + 16 * 1024;
    }
    void aSaveOnANearlyFullDiskSaysSo()
    {
        QFETCH(int, room);
        const QString folder = Folder();
        SmallFileSystem small(folder, "size=2m");
        if (!small.ok())
            QSKIP("mounting a small file system needs the superuser");
        const QString path = folder + "/map.qmm";
        HeadlessWindow w;
        SavedMap(w, path, 3);
        const QByteArray before = FileHash(path);
        struct statvfs fs {};
        QCOMPARE(::statvfs(QFile::encodeName(folder).constData(), &fs), 0);
        QVERIFY(WriteBytes(folder + "/filler", QByteArray(qint64(fs.f_bavail) * qint64(fs.f_frsize) - room, 'f')));
        for (int i = 0; i < 300; ++i)
            AddNode(*w.canvases[0], QStringLiteral("added %1 %2").arg(i).arg(QString(200, 'y')), 50 * i);
        w.document.Dirty = true;

        const AppError e = ErrorOf([&] { DoSave(w); });
        QVERIFY2(e.Description.contains("disk is full") && e.Description.contains(path), qPrintable(e.Description));
        QCOMPARE(FileHash(path), before);
        QCOMPARE(Leftovers(folder, {"map.qmm", "filler"}), QStringList());
        QVERIFY(w.document.Dirty);
    }

    // In-map hyperlinks name their slice by its tab key, which follows the slice when slices
    // are moved: the stored number is taken from it at the save.
    void aHyperlinkFollowsItsSliceWhenSlicesMove()
    {
        HeadlessWindow w;
        w.AddCanvas();
        w.AddCanvas();
        w.tabs.setTabCount(3);
        w.tabs.captions = QStringList({"first", "second", "third"});
        CanvasNode* source = AddNode(*w.canvases[0], "source", 0);
        auto h = w.document.Hyperlinks().add(source->Key());
        h->Node = source->Key();
        h->Slice = 3;
        h->SliceKey = w.tabs.TabKey(2);
        // "third" moves to the front, as slice editing moves a slice with its tab key.
        w.canvases.move(2, 0);
        w.tabs.captions.move(2, 0);
        w.tabs.keys.move(2, 0);

        const QString path = dir_.filePath("moved.qmm");
        w.document.setDatabase(path);
        QVERIFY(DoSave(w));
        HeadlessWindow loaded;
        loaded.document.setDatabase(path);
        QVERIFY(DoLoad(loaded));
        auto back = loaded.document.Hyperlinks()[source->Key()];
        QCOMPARE(back->Slice, short(1));
        QCOMPARE(back->SliceKey, loaded.tabs.TabKey(0));
        QCOMPARE(loaded.tabs.captions[0], QString("third"));
    }

    void aNewFileKeepsItsPathAndTheWindowFollows()
    {
        const QString folder = Folder();
        const QString path = folder + "/sub/../new map.qmm";
        HeadlessWindow w;
        AddNode(*w.canvases[0], "one", 0);
        w.document.Dirty = true;
        w.currentTab = 0;
        TestUi().fileAnswers << path;
        QList<int> tabsWritten;
        QList<bool> busy;
        w.onStatus = [&](const QString& s) {
            busy << w.busy;
            if (s == "Saving slice name...")
                tabsWritten << w.currentTab;
        };
        QDir().mkpath(folder + "/sub");
        QVERIFY(DoSave(w));
        const QString full = folder + "/new map.qmm";
        QCOMPARE(w.document.Database(), full);
        QVERIFY(QFile::exists(full));
        QVERIFY(!w.document.Dirty);
        QCOMPARE(w.caption, QString("Quillmere - new map.qmm"));
        QCOMPARE(w.recentFiles, QStringList({full}));
        QCOMPARE(tabsWritten, QList<int>({0}));
        QCOMPARE(w.statusTexts.first(), QString("Preparing to save..."));
        QCOMPARE(w.statusTexts.last(), QString());
        QVERIFY(!busy.contains(false));
        QVERIFY(!w.busy);
        QCOMPARE(TestUi().promptsOf("Save").size(), 1);
        QCOMPARE(Leftovers(folder, {"new map.qmm"}), QStringList());

        // Saved again, the nodes keep their keys and the links get new ones.
        CanvasNode* one = w.canvases[0]->nodeAt(0);
        const QString nodeKey = one->Key();
        one->OutLinks().Add(AddNode(*w.canvases[0], "two", 3000));
        QVERIFY(DoSave(w));
        const QString linkKey = w.canvases[0]->linkAt(0)->Key();
        QVERIFY(DoSave(w));
        QCOMPARE(one->Key(), nodeKey);
        QVERIFY(!linkKey.isEmpty() && w.canvases[0]->linkAt(0)->Key() != linkKey);
    }

    void anUntitledSaveThatIsCancelledWritesNothing()
    {
        HeadlessWindow w;
        AddNode(*w.canvases[0], "one", 0);
        w.document.Dirty = true;
        QVERIFY(!DoSave(w));
        QCOMPARE(w.document.Database(), QString());
        QVERIFY(w.document.Dirty);
        QCOMPARE(w.canvases[0]->nodeCount(), 1);
    }

    // Every slice is written where it is, under its own tab's caption: the current tab stays.
    void theCurrentTabStaysWhileEverySliceIsWritten()
    {
        HeadlessWindow w;
        w.AddCanvas();
        w.AddCanvas();
        w.tabs.setTabCount(3);
        w.tabs.captions = QStringList({"first", "second", "third"});
        w.currentTab = 1;
        QList<int> tabsWritten;
        w.onStatus = [&](const QString& s) {
            if (s == "Saving slice name...")
                tabsWritten << w.currentTab;
        };
        const QString path = dir_.filePath("tabs.qmm");
        w.document.setDatabase(path);
        QVERIFY(DoSave(w));
        QCOMPARE(tabsWritten, QList<int>({1, 1, 1}));
        QCOMPARE(w.currentTab, 1);
        auto db = dao::OpenDatabase(path);
        QStringList stored;
        for (auto rs = db->OpenRecordset("SELECT [Text] FROM [Slices] ORDER BY [Index]"); !rs->Eof(); rs->MoveNext())
            stored << rs->Fields("Text").Text();
        QCOMPARE(stored, w.tabs.captions);
    }

    // The second texts shown by DISPLAY are a way of looking: the save stores the nodes' own
    // texts, leaves the slice showing them as it was, whichever slice is current, and leaves the
    // map unchanged.
    void theDisplayedSecondTextsAreNotStored_data()
    {
        QTest::addColumn<bool>("display");
        QTest::addColumn<int>("savedOn");
        QTest::newRow("pressed") << true << 0;
        QTest::newRow("released") << false << 0;
        QTest::newRow("pressed on another slice") << true << 1;
    }
    void theDisplayedSecondTextsAreNotStored()
    {
        QFETCH(bool, display);
        QFETCH(int, savedOn);
        HeadlessWindow w;
        w.AddCanvas();
        w.tabs.setTabCount(2);
        CanvasNode* n = AddNode(*w.canvases[0], "text", 0);
        n->setEvent("second");
        if (display)
            w.ClickFormatButton("DISPLAY");
        w.currentTab = savedOn;
        const QString path = dir_.filePath(QStringLiteral("display%1.qmm").arg(++n_));
        w.document.setDatabase(path);
        QVERIFY(DoSave(w));
        QCOMPARE(w.display, display);
        QCOMPARE(w.canvases[0]->SecondTextsShown(), display);
        QCOMPARE(n->Description(), QString("text"));
        QCOMPARE(n->ShownText(), display ? QString("text\r\nsecond") : QString("text"));
        QVERIFY(!w.document.Dirty);
        auto db = dao::OpenDatabase(path);
        auto rs = db->OpenRecordset("SELECT Description, Event FROM Nodes");
        QCOMPARE(rs->Fields("Description").Text(), QString("text"));
        QCOMPARE(rs->Fields("Event").Text(), QString("second"));
    }

    void zoomsOtherThanTheThreeAreStoredAsFit_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("stored");
        QTest::newRow("75") << 75 << 75;
        QTest::newRow("100") << 100 << 100;
        QTest::newRow("150") << 150 << 150;
        QTest::newRow("120") << 120 << 0;
        QTest::newRow("fit") << 0 << 0;
    }
    void zoomsOtherThanTheThreeAreStoredAsFit()
    {
        QFETCH(int, zoom);
        QFETCH(int, stored);
        HeadlessWindow w;
        w.canvases[0]->setxZoom(zoom);
        w.canvases[0]->setyZoom(200);
        const QString path = dir_.filePath(QStringLiteral("zoom%1.qmm").arg(++n_));
        w.document.setDatabase(path);
        QVERIFY(DoSave(w));
        auto db = dao::OpenDatabase(path);
        auto rs = db->OpenRecordset("SELECT xZoom, yZoom FROM Slices");
        QCOMPARE(rs->Fields("xZoom").Long(), qint64(stored));
        QCOMPARE(rs->Fields("yZoom").Long(), qint64(stored));
    }

    void theFileKeepsItsPermissions()
    {
        const QString folder = Folder();
        const QString path = folder + "/private.qmm";
        HeadlessWindow w;
        SavedMap(w, path, 2);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(DoSave(w));
        QCOMPARE(QFile::permissions(path) & QFile::Permissions(0x7077), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    }

    // Whatever fails, the map file is byte for byte what it was, nothing is left beside it, and
    // the document keeps its changed flag and path.
    void aFailedSaveLeavesTheMapAsItWas_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<long>("error"); // 0: the save answers false
        QTest::newRow("disk full") << "full" << 0L;
        QTest::newRow("read-only folder") << "read-only" << long(ErrNo::PermissionDenied);
        QTest::newRow("embedded file gone") << "attachment" << long(ErrNo::FileNotFound);
        QTest::newRow("blank map missing") << "no blank map" << long(ErrNo::FileNotFound);
        QTest::newRow("blank map no database") << "bad blank map" << 0L;
        QTest::newRow("caption too long") << "caption" << long(dao::Err::FieldTooSmall);
        QTest::newRow("arrangement beyond 16 bits") << "timeline" << long(ErrNo::Overflow);
    }
    void aFailedSaveLeavesTheMapAsItWas()
    {
        QFETCH(QString, cause);
        QFETCH(long, error);
        const QString folder = Folder();
        const QString path = folder + "/map.qmm";
        HeadlessWindow w;
        SavedMap(w, path, 3);
        for (int i = 0; i < 300; ++i)
            AddNode(*w.canvases[0], QStringLiteral("added %1 %2").arg(i).arg(QString(200, 'y')), 50 * i);
        w.document.Dirty = true;
        const QByteArray before = FileHash(path);
        const QString app = qEnvironmentVariable("QUILLMERE_APPDIR");
        QTemporaryDir otherApp;
        if (cause == "attachment") {
            auto a = w.document.Attachments().add();
            a->Filename = folder + "/gone.txt";
            a->Embed = true;
        } else if (cause == "caption") {
            w.tabs.captions[0] = QString(256, 'c');
        } else if (cause == "timeline") {
            SetTag(*w.canvases[0], "TM_ALIGN", "70000");
        } else if (cause == "no blank map" || cause == "bad blank map") {
            if (cause == "bad blank map")
                QVERIFY(WriteBytes(otherApp.filePath("template.tpl"), "not a database"));
            qputenv("QUILLMERE_APPDIR", otherApp.path().toUtf8());
        }

        AppError e;
        bool result = true;
        auto save = [&] { e = ErrorOf([&] { result = DoSave(w); }); };
        if (cause == "full") {
            WithFileSizeLimit(QFileInfo(app + "/template.tpl").size() + 8192, save);
        } else if (cause == "read-only") {
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            {
                WithoutPermissionOverride asUser;
                save();
            }
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        } else {
            save();
        }
        qputenv("QUILLMERE_APPDIR", app.toUtf8());

        if (cause == "full")
            QVERIFY2(e.Number != 0, "a save on a full disk must fail");
        else
            QCOMPARE(e.Number, error);
        if (e.Number)
            QVERIFY2(e.Source.endsWith("DoSave"), qPrintable(e.Source));
        else
            QVERIFY(!result);
        QCOMPARE(FileHash(path), before);
        QCOMPARE(Leftovers(folder, {"map.qmm"}), QStringList());
        QVERIFY(w.document.Dirty);
        QCOMPARE(w.document.Database(), path);
    }
};

QM_TEST_MAIN(TestMapSave)
#include "test_mapsave.moc"
