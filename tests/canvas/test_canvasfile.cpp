/*
 * Tests the canvas file format. Saving and loading must keep every property, a stored file must
 * stay readable, and loading must add nodes above those already on the canvas. Damaged or unusual
 * input must raise CanvasFile::InvalidFormat or a file-access error and leave the canvas, its undo
 * stack and its selection as they were. The comparisons rest on kit::Dump from CanvasTestKit and
 * on the AppError that ErrorOf returns. Every file the tests write goes into one temporary
 * directory held by the test object.
 */
#include "AppError.h"
#include "CanvasFile.h"
#include "CanvasModel.h"
#include "CanvasTestKit.h"
#include "FailureHelpers.h"
#include "TestMain.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <sys/stat.h>

class TestCanvasFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Paths inside the test's QTemporaryDir, which removes them together with the test object.
    QString path(const QString& name) const { return dir.filePath(name); }

    static void write(const QString& path, const QByteArray& bytes)
    {
        // WriteOnly truncates, so any earlier file at the path is replaced by exactly these bytes.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    void fixtureSetsEveryPropertyAwayFromItsDefault()
    {
        CanvasModel c;
        kit::BuildEveryProperty(c);
        CanvasModel plain;
        // A new node and a self-link on a plain canvas give each property's default value.
        CanvasNode* n = plain.Nodes().Add(0, 0, 0, 0);
        CanvasLink* l = plain.AddLink(n, n);
        CanvasNode* a = c.Nodes().Item(kit::EveryKeyA);
        CanvasLink* link = static_cast<CanvasLink*>(c.itemByKey(kit::EveryKeyL));
        for (int p = 0; p < NodePropCount; ++p)
            QVERIFY2(!SameValue(a->value(NodeProp(p)), n->value(NodeProp(p))), PropertyInfo(NodeProp(p)).name);
        for (int p = 0; p < LinkPropCount; ++p)
            QVERIFY2(!SameValue(link->value(LinkProp(p)), l->value(LinkProp(p))), PropertyInfo(LinkProp(p)).name);
        QCOMPARE(link->Points().size(), 4);
    }

    void roundTripComparesEqual()
    {
        CanvasModel c;
        kit::BuildEveryProperty(c);
        // SaveFile and LoadFile go through a real file. saveToBytes lets the test compare the
        // writer's output directly.
        c.SaveFile(path("every.qmcanvas"));
        CanvasModel back;
        back.LoadFile(path("every.qmcanvas"));
        QCOMPARE(kit::Dump(back), kit::Dump(c));
        // And it writes the same file again.
        QCOMPARE(back.saveToBytes(), c.saveToBytes());
    }

    void readsTheStoredFixture()
    {
        // A version 1 file kept in the repository: files written today stay readable.
        CanvasModel stored;
        stored.LoadFile(FixturePath("every-property.qmcanvas"));
        CanvasModel built;
        // The stored file is compared with a freshly built fixture, so any change to
        // BuildEveryProperty needs a matching stored file.
        kit::BuildEveryProperty(built);
        QCOMPARE(kit::Dump(stored), kit::Dump(built));
    }

    void loadAddsOnTopAndClearsCollidingKeys()
    {
        CanvasModel source;
        CanvasNode* s1 = source.Nodes().Add(0, 0, 100, 100);
        s1->setKey("{AAAAAAAA-0000-0000-0000-000000000001}");
        CanvasNode* s2 = source.Nodes().Add(200, 0, 100, 100);
        s2->setKey("{AAAAAAAA-0000-0000-0000-000000000002}");
        source.AddLink(s1, s2);

        CanvasModel c;
        CanvasNode* mine = c.Nodes().Add(50, 50, 10, 10);
        mine->setKey("{AAAAAAAA-0000-0000-0000-000000000001}");
        const int steps = c.undoStack()->count();
        // Loaded nodes come after mine. The loaded node whose key collides loses its key, while
        // mine keeps its own.
        c.loadFromBytes(source.saveToBytes());

        QCOMPARE(c.nodeCount(), 3);
        QCOMPARE(c.linkCount(), 1);
        QCOMPARE(c.nodeAt(0), mine);
        QCOMPARE(mine->Key(), QString("{AAAAAAAA-0000-0000-0000-000000000001}"));
        QCOMPARE(c.nodeAt(1)->Key(), QString()); // collided, cleared
        QCOMPARE(c.nodeAt(2)->Key(), QString("{AAAAAAAA-0000-0000-0000-000000000002}"));
        QCOMPARE(c.nodeAt(1)->zOrder(), 1); // above what was there
        QCOMPARE(c.undoStack()->count(), steps); // loading records nothing
        // The loaded link's ends must be nodes of this canvas that list the link back.
        QVERIFY(kit::LinksIntact(c));
    }

    void badFilesRaiseAndChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message"); // how the message begins
        QTest::addColumn<QString>("reason");  // why the reader stopped, said with where
        const QString notCanvas = "The file is not a canvas file";
        const QString newer = "The canvas file was written by a newer version of this program.";

        // A real SQLite database, as a map file is.
        const QString db = path("map.sqlite");
        sqlite3* h = nullptr;
        QCOMPARE(sqlite3_open(db.toUtf8().constData(), &h), SQLITE_OK);
        QCOMPARE(sqlite3_exec(h, "CREATE TABLE Nodes(Key TEXT); INSERT INTO Nodes VALUES('x');", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(h);
        QFile f(db);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // An SQLite file does not begin as JSON, so the reader stops with "unexpected text".
        QTest::newRow("sqlite file") << f.readAll() << notCanvas << "unexpected text";

        QByteArray noise(4096, 0);
        // A fixed seed gives the same 4096 bytes on every run, so a failure can be repeated.
        QRandomGenerator gen(20240607);
        for (char& ch : noise)
            ch = char(gen.bounded(256));
        // An empty reason checks only how the message begins.
        QTest::newRow("random bytes") << noise << notCanvas << "";

        CanvasModel source;
        CanvasNode* n = source.Nodes().Add(0, 0, 10, 10);
        source.AddLink(n, n);
        const QByteArray good = source.saveToBytes();
        // Each replace below changes good only where it holds the pattern exactly as written.
        QTest::newRow("newer version") << QByteArray(good).replace("\"version\":1", "\"version\":2") << newer << "";
        QTest::newRow("newer version, new layout")
            << QByteArray("{\"format\":\"quillmere-canvas\",\"version\":7,\"nodes\":{\"changed\":true}}") << newer << "";
        QTest::newRow("other format") << QByteArray(good).replace("quillmere-canvas", "other-canvas") << notCanvas << "";
        QTest::newRow("no version") << QByteArray("{\"format\":\"quillmere-canvas\",\"nodes\":[]}") << notCanvas << "";
        QTest::newRow("empty file") << QByteArray() << notCanvas << "unexpected end";
        // Half of the bytes stop in the middle of the text.
        QTest::newRow("cut short") << good.left(good.size() / 2) << notCanvas << "";
        QTest::newRow("link to a missing node") << QByteArray(good).replace("\"Destination\":0", "\"Destination\":9")
                                                << notCanvas << "a link to a node that the file does not hold";
        QString onePoint = QString::fromUtf8(good);
        // Replaces a two-point Points list with a single point. The QVERIFY below makes sure the
        // pattern matched.
        onePoint.replace(QRegularExpression(R"("Points":\[\[[^\]]*\],\[[^\]]*\]\])"), R"("Points":[[0,0]])");
        QVERIFY(onePoint.toUtf8() != good);
        QTest::newRow("link with one point") << onePoint.toUtf8() << notCanvas << "a link needs two points";
        QTest::newRow("text for a number") << QByteArray(good).replace("\"Shape\":1", "\"Shape\":\"1\"") << notCanvas
                                           << "a number was expected";
        QTest::newRow("colour out of range") << QByteArray(good).replace("\"FillColor\":16777215", "\"FillColor\":-1")
                                             << notCanvas << "a whole number in range was expected";
        QTest::newRow("picture that is none")
            << QByteArray(good).replace("\"pictures\":[]", "\"pictures\":[\"aGVsbG8=\"]") << notCanvas << "not a picture";
        QTest::newRow("invalid UTF-8") << QByteArray(good).replace("\"Description\":\"\"", "\"Description\":\"\xC3\x28\"")
                                       << notCanvas << "invalid UTF-8";
        // The comma before the closing brace leaves the reader expecting another key.
        QTest::newRow("trailing comma") << QByteArray(good).replace("]}\n", "],}\n") << notCanvas << "a key was expected";
    }

    void badFilesRaiseAndChangeNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(QString, reason);
        CanvasModel c;
        kit::BuildEveryProperty(c);
        // Node at position 2 is A, after the two markers; selecting it lets the test see that a
        // failed load keeps the selection.
        c.Nodes().at(2)->setIsSelected(true);
        const QStringList before = kit::Dump(c);
        const int steps = c.undoStack()->count();
        write(path("bad.qmcanvas"), bytes);
        const AppError e = ErrorOf([&] { c.LoadFile(path("bad.qmcanvas")); });
        QCOMPARE(e.Number, CanvasFile::InvalidFormat);
        QVERIFY2(e.Description.startsWith(message), qPrintable(e.Description));
        if (!reason.isEmpty())
            QVERIFY2(QRegularExpression(": " + QRegularExpression::escape(reason) + R"( at offset \d+\.$)").match(e.Description).hasMatch(),
                     qPrintable(e.Description));
        // A failed load may change nothing on the canvas, add no undo step and keep the selection.
        QCOMPARE(kit::Dump(c), before);
        QCOMPARE(c.undoStack()->count(), steps);
        QCOMPARE(c.SelNodes().Count(), 1);
    }

    void aDamagedFileSaysWhereAndWhy_data()
    {
        // A small file and the text at which its reader must stop.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("stop");
        QTest::addColumn<QString>("reason");
        QTest::newRow("text for a number") << QByteArray(R"("nodes":[{"id":0,"Shape":"1"}])") << QByteArray(R"("1")")
                                           << "a number was expected";
        QTest::newRow("colour below zero") << QByteArray(R"("nodes":[{"id":0,"FillColor":-1}])") << QByteArray("-1")
                                           << "a whole number in range was expected";
        // The second node repeats id 3, and the reader must stop at that second 3.
        QTest::newRow("node id given twice") << QByteArray(R"("nodes":[{"id":3,"Left":1},{"Left":2,"id":3}])")
                                             << QByteArray("3}") << "a node id given twice";
        QTest::newRow("link to a missing node")
            << QByteArray(R"("nodes":[{"id":0}],"links":[{"Origin":0,"Destination":9,"Points":[[0,0],[1,1]]}])")
            << QByteArray("9,") << "a link to a node that the file does not hold";
        QTest::newRow("link without points") << QByteArray(R"("nodes":[{"id":0}],"links":[{"Origin":0,"Destination":0}])")
                                             << QByteArray(R"({"Origin")") << "a link needs two points";
        QTest::newRow("picture the file does not hold") << QByteArray(R"("nodes":[{"id":0,"Picture":4}])")
                                                        << QByteArray("4") << "a picture that the file does not hold";
        // 1e300 is a valid double but lies outside the range the reader takes for a position.
        // -1e400 is beyond any double at all.
        QTest::newRow("position far out") << QByteArray(R"("nodes":[{"id":0,"Left":1e300}])") << QByteArray("1e300")
                                          << "number out of range";
        QTest::newRow("position beyond any real") << QByteArray(R"("nodes":[{"id":0,"Top":-1e400}])")
                                                  << QByteArray("-1e400") << "number out of range";
        // 1000000000.5 must be refused as out of range.
        QTest::newRow("size just past the bound") << QByteArray(R"("nodes":[{"id":0,"Width":1000000000.5}])")
                                                  << QByteArray("1000000000.5") << "number out of range";
        QTest::newRow("point far out")
            << QByteArray(R"("nodes":[{"id":0}],"links":[{"Origin":0,"Destination":0,"Points":[[0,0],[0,-2e9]]}])")
            << QByteArray("[[0,0]") << "number out of range";
        QTest::newRow("font size far out") << QByteArray(R"("nodes":[{"id":0,"Font":{"Name":"Arial","Size":1e306}}])")
                                           << QByteArray(R"({"Name")") << "number out of range";
        QTest::newRow("unknown word") << QByteArray(R"("nodes":[{"id":0,"Hidden":yes}])") << QByteArray("yes")
                                      << "true or false was expected";
    }

    void aDamagedFileSaysWhereAndWhy()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, stop);
        QFETCH(QString, reason);
        // Every row is wrapped in the same 41-byte header and a closing brace.
        const QByteArray text = R"({"format":"quillmere-canvas","version":1,)" + content + "}";
        // The stop text must occur exactly once, so indexOf names the one place the reader must
        // report.
        QCOMPARE(text.count(stop), 1);
        CanvasModel c;
        const AppError e = ErrorOf([&] { c.loadFromBytes(text); });
        QCOMPARE(e.Number, CanvasFile::InvalidFormat);
        // For "text for a number", the "1" starts at byte 66, so the message must read "The file
        // is not a canvas file: a number was expected at offset 66.".
        QCOMPARE(e.Description, QStringLiteral("The file is not a canvas file: %1 at offset %2.").arg(reason).arg(text.indexOf(stop)));
        QCOMPARE(c.nodeCount(), 0);
    }

    void missingFileRaises53()
    {
        CanvasModel c;
        QCOMPARE(ErrorOf([&] { c.LoadFile(path("nowhere.qmcanvas")); }).Number, ErrNo::FileNotFound);
    }

    // A named pipe, a device or a file past the size no canvas file reaches is refused at once,
    // unread, and the canvas stays as it was.
    void onlyRegularFilesOfSaneSizeAreRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("named pipe") << "pipe" << "is a named pipe, not a file";
        QTest::newRow("device") << "/dev/zero" << "is a device, not a file";
        QTest::newRow("over the limit") << "huge" << "is larger than 512 MB";
    }
    void onlyRegularFilesOfSaneSizeAreRead()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        // /dev/zero is used by its own path; the other kinds are made in the temporary directory.
        const QString file = kind.startsWith('/') ? kind : path(kind + ".qmcanvas");
        if (kind == "pipe") {
            // Opening a FIFO for reading blocks until a writer opens it, so a loader that opened
            // the file before checking its kind would hang instead of raising.
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (kind == "huge") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // One byte past CanvasFile::MaxBytes makes the file too large without writing any
            // content.
            QVERIFY(f.resize(CanvasFile::MaxBytes + 1)); // sparse: nothing is written
        }
        CanvasModel c;
        c.Nodes().Add(0, 0, 1, 1);
        const AppError e = ErrorOf([&] { c.LoadFile(file); });
        QCOMPARE(e.Number, ErrNo::PathFileAccess);
        QVERIFY2(e.Description.contains(why), qPrintable(e.Description));
        // The node added before the load is still the only one.
        QCOMPARE(c.nodeCount(), 1);
        if (kind == "huge")
            QFile::remove(file);
    }

    void aFailedSaveKeepsTheOldFile()
    {
        CanvasModel small;
        small.Nodes().Add(0, 0, 1, 1);
        small.SaveFile(path("kept.qmcanvas"));
        const QByteArray old = small.saveToBytes();
        CanvasModel big;
        kit::BuildEveryProperty(big);
        AppError e;
        // The limit lies ten bytes above the kept file's size, and the big canvas's save must go
        // past it.
        WithFileSizeLimit(old.size() + 10, [&] { e = ErrorOf([&] { big.SaveFile(path("kept.qmcanvas")); }); });
        QCOMPARE(e.Number, 75L);
        QFile f(path("kept.qmcanvas"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file on disk still holds the small canvas's bytes after the failed save.
        QCOMPARE(f.readAll(), old);
    }

    void readerTakesWhatAHandWrittenFileMayHold()
    {
        // Keys in any order, unknown names, absent properties (their defaults), escapes.
        const QByteArray text = R"({"links":[{"Points":[[1,2],[3,4]],"Destination":7,"Origin":7,"Future":{"x":[1]}}],
            "nodes":[{"Description":"a\u00e9\ud83d\ude00\n","id":7,"Left":-5e2}],
            "version":1,"format":"quillmere-canvas"})";
        CanvasModel c;
        c.loadFromBytes(text);
        QCOMPARE(c.nodeCount(), 1);
        QCOMPARE(c.nodeAt(0)->Description(), QStringLiteral("a\u00e9\U0001F600\n"));
        // -5e2 reads as -500.
        QCOMPARE(c.nodeAt(0)->Left(), -500.0);
        // Shape is absent from the text, so the node takes NodeLook's default.
        QCOMPARE(c.nodeAt(0)->Shape(), NodeLook().Shape);
        QCOMPARE(c.linkAt(0)->OriginNode(), c.nodeAt(0));
        QCOMPARE(c.linkAt(0)->Points(), QList<QPointF>({QPointF(1, 2), QPointF(3, 4)}));
    }
};

QM_TEST_MAIN(TestCanvasFile)
#include "test_canvasfile.moc"
