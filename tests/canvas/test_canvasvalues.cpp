#include "AppError.h"
#include "CanvasModel.h"
#include "CanvasTestKit.h"
#include "FailureHelpers.h"
#include "LinkLook.h"
#include "NodeLook.h"
#include "TestMain.h"

// The values a canvas keeps: where they enter (setters, new nodes, canvas files) they are checked
// and brought to the form the canvas keeps, by one rule for every way in.
class TestCanvasValues : public QObject {
    Q_OBJECT

    static ::Font MakeFont(const QString& name, double size, bool bold = false, bool strike = false)
    {
        ::Font f;
        f.Name = name;
        f.Size = size; // as a caller may set it, unrounded
        f.Bold = bold;
        f.Strikethrough = strike;
        return f;
    }

    static QByteArray FontJson(const ::Font& f)
    {
        return QStringLiteral(R"({"Name":"%1","Size":%2,"Bold":%3,"Italic":false,"Underline":false,"Strikethrough":%4})")
            .arg(f.Name)
            .arg(f.Size, 0, 'g', 17)
            .arg(f.Bold ? "true" : "false")
            .arg(f.Strikethrough ? "true" : "false")
            .toUtf8();
    }

private slots:
    void fontsFollowOneRule_data()
    {
        QTest::addColumn<::Font>("a");
        QTest::addColumn<::Font>("b");
        QTest::addColumn<bool>("same");
        const ::Font arial = MakeFont("Arial", 8.25);
        QTest::newRow("identical") << arial << MakeFont("Arial", 8.25) << true;
        QTest::newRow("the name's case counts") << arial << MakeFont("ARIAL", 8.25) << false;
        QTest::newRow("size beyond 4 decimals") << arial << MakeFont("Arial", 8.25000004) << true;
        QTest::newRow("size in the 4th decimal") << arial << MakeFont("Arial", 8.2501) << false;
        QTest::newRow("bold") << arial << MakeFont("Arial", 8.25, true) << false;
        QTest::newRow("struck through") << arial << MakeFont("Arial", 8.25, false, true) << false;
    }

    void fontsFollowOneRule()
    {
        QFETCH(::Font, a);
        QFETCH(::Font, b);
        QFETCH(bool, same);

        // The font itself, the canvas's values and the shared looks answer alike.
        QCOMPARE(a == b, same);
        QCOMPARE(a != b, !same);
        QCOMPARE(SameValue(CanvasValue(a), CanvasValue(b)), same);
        NodeLook na, nb;
        na.Font = a;
        nb.Font = b;
        QCOMPARE(na == nb, same);
        LinkLook la, lb;
        la.Font = a;
        lb.Font = b;
        QCOMPARE(la == lb, same);
        if (same) {
            QCOMPARE(qHash(a), qHash(b));
            QCOMPARE(na.hash(), nb.hash());
            QCOMPARE(la.hash(), lb.hash());
        }

        // Setting the other font is a change, recorded and kept to 4 decimals, exactly when they differ.
        CanvasModel c;
        CanvasNode* n = c.Nodes().Add(0, 0, 100, 100);
        n->setFont(a);
        const int steps = c.undoStack()->count();
        n->setFont(b);
        QCOMPARE(c.undoStack()->count(), steps + (same ? 0 : 1));
        QCOMPARE(n->Font().Size, RoundFontSize(same ? a.Size : b.Size));
        c.setDefaultFont(b);
        QCOMPARE(c.DefaultFont().Size, RoundFontSize(b.Size));

        // A canvas file gives the same fonts: sizes to 4 decimals, names as written.
        const QByteArray file = R"({"format":"quillmere-canvas","version":1,"nodes":[{"id":0,"Font":)" + FontJson(a)
            + R"(},{"id":1,"Font":)" + FontJson(b) + "}]}";
        CanvasModel loaded;
        loaded.loadFromBytes(file);
        const ::Font first = loaded.nodeAt(0)->Font(), second = loaded.nodeAt(1)->Font();
        QCOMPARE(first == second, same);
        QCOMPARE(second.Size, RoundFontSize(b.Size));
        QCOMPARE(second.Name, b.Name);
    }
};

QM_TEST_MAIN(TestCanvasValues)
#include "test_canvasvalues.moc"
