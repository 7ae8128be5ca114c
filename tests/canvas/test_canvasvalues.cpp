/*
 * Checks that real values and fonts entering a canvas are refused or brought to one kept form,
 * whichever way they enter. Each data function builds rows that pair a way in, a box or a pair of
 * fonts with the expected outcome. Each test then builds a small canvas, applies the change and
 * compares dumps, undo counts and defaults. A save and reload must then give the same dump. Fonts
 * are compared alike through the font itself, canvas values, node and link looks, hashes, undo
 * steps and a loaded canvas file.
 */
#include "AppError.h"
#include "CanvasModel.h"
#include "CanvasTestKit.h"
#include "FailureHelpers.h"
#include "LinkLook.h"
#include "NodeLook.h"
#include "TestMain.h"

#include <cmath>
#include <limits>

// The values a canvas keeps: where they enter (setters, new nodes, canvas files) they are checked
// and brought to the form the canvas keeps, by one rule for every way in.
class TestCanvasValues : public QObject {
    Q_OBJECT

    static double far() { return MaxRealValue; }

    // Size is stored as given, so any rounding the tests see comes from the canvas.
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
        // The size is written with 17 significant digits so the double reaches the file unchanged,
        // leaving any rounding to the loader.
        return QStringLiteral(R"({"Name":"%1","Size":%2,"Bold":%3,"Italic":false,"Underline":false,"Strikethrough":%4})")
            .arg(f.Name)
            .arg(f.Size, 0, 'g', 17)
            .arg(f.Bold ? "true" : "false")
            .arg(f.Strikethrough ? "true" : "false")
            .toUtf8();
    }

    using Setter = void (*)(CanvasModel& c, double v);
    // Both helpers take the first item; the tests create a node and a link before any setter runs.
    static CanvasNode* NodeOf(CanvasModel& c) { return c.nodeAt(0); }
    static CanvasLink* LinkOf(CanvasModel& c) { return c.linkAt(0); }
    static ::Font Sized(double v)
    {
        ::Font f;
        f.Size = v;
        return f;
    }
    // Every way a real value enters a canvas.
    static QList<std::pair<const char*, Setter>> RealSetters()
    {
        // Rows refer to these entries by position, so the order must stay the same between the
        // data function and the test.
        return {
            {"Left", [](CanvasModel& c, double v) { NodeOf(c)->setLeft(v); }},
            {"Top", [](CanvasModel& c, double v) { NodeOf(c)->setTop(v); }},
            {"Width", [](CanvasModel& c, double v) { NodeOf(c)->setWidth(v); }},
            {"Height", [](CanvasModel& c, double v) { NodeOf(c)->setHeight(v); }},
            {"bounds", [](CanvasModel& c, double v) { NodeOf(c)->setBounds(QRectF(0, v, 10, 10)); }},
            {"by value", [](CanvasModel& c, double v) { NodeOf(c)->setValue(NodeProp::Left, v); }},
            {"new node", [](CanvasModel& c, double v) { c.Nodes().Add(10, 10, v, 10); }},
            {"node width of line", [](CanvasModel& c, double v) { NodeOf(c)->setDrawWidth(v); }},
            {"link width of line", [](CanvasModel& c, double v) { LinkOf(c)->setDrawWidth(v); }},
            {"new nodes' width of line", [](CanvasModel& c, double v) { c.setDefaultDrawWidth(v); }},
            {"points", [](CanvasModel& c, double v) { LinkOf(c)->setPoints({QPointF(0, 0), QPointF(v, 0)}); }},
            {"added point", [](CanvasModel& c, double v) { LinkOf(c)->ExtraPoints().Add(5, v); }},
            {"replaced point", [](CanvasModel& c, double v) { LinkOf(c)->ExtraPoints().Replace(0, QPointF(v, v)); }},
            {"font size", [](CanvasModel& c, double v) { NodeOf(c)->setFont(Sized(v)); }},
            {"link font size", [](CanvasModel& c, double v) { LinkOf(c)->setFont(Sized(v)); }},
            {"new nodes' font size", [](CanvasModel& c, double v) { c.setDefaultFont(Sized(v)); }},
        };
    }

private slots:
    void realValuesStayWithinBounds_data()
    {
        QTest::addColumn<int>("setter");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("kept");
        const double inf = std::numeric_limits<double>::infinity();
        // Refused values are the non-finite ones and those beyond ±1e9, while exactly ±1e9 is
        // kept, so the bound is inclusive. 1e9 + 1 is exactly representable, so that row really
        // lies past the bound.
        const std::pair<const char*, double> refused[] = {
            {"1e300", 1e300}, {"-1e300", -1e300}, {"NaN", std::nan("")}, {"inf", inf}, {"-inf", -inf},
            {"just past the bound", 1e9 + 1}, {"just past the other bound", -1e9 - 1}};
        const std::pair<const char*, double> kept[] = {{"the bound", 1e9}, {"the other bound", -1e9}};
        const auto setters = RealSetters();
        // Each of the 16 ways in gets 7 refused rows and 2 kept rows, which makes 144 rows.
        for (int i = 0; i < setters.size(); ++i) {
            for (const auto& [name, v] : refused)
                QTest::addRow("%s, %s", setters[i].first, name) << i << v << false;
            for (const auto& [name, v] : kept)
                QTest::addRow("%s, %s", setters[i].first, name) << i << v << true;
        }
    }

    void realValuesStayWithinBounds()
    {
        QFETCH(int, setter);
        QFETCH(double, value);
        QFETCH(bool, kept);
        CanvasModel c;
        // A node with a link to itself gives NodeOf and LinkOf something to act on.
        CanvasNode* n = c.Nodes().Add(0, 0, 100, 100);
        c.AddLink(n, n);
        // The defaults are taken apart from the dump so each can be compared on its own
        // afterwards.
        const QStringList before = kit::Dump(c);
        const int steps = c.undoStack()->count();
        const double drawWidth = c.DefaultDrawWidth(), fontSize = c.DefaultFont().Size;
        // ErrorOf runs the call and returns the error it raised; Number stays 0 when none was
        // raised.
        const AppError e = ErrorOf([&] { RealSetters()[setter].second(c, value); });
        if (kept) {
            QCOMPARE(e.Number, 0L);
            // A kept value must change something. For example, setDefaultDrawWidth(1e9) may change
            // only the default and not the dump.
            QVERIFY(kit::Dump(c) != before || c.DefaultDrawWidth() != drawWidth || c.DefaultFont().Size != fontSize);
            // What the canvas keeps, a canvas file keeps.
            CanvasModel back;
            QCOMPARE(ErrorOf([&] { back.loadFromBytes(c.saveToBytes()); }).Description, QString());
            QCOMPARE(kit::Dump(back), kit::Dump(c));
            return;
        }
        // A refusal must come as error 380 and leave the canvas, its undo stack and both defaults
        // exactly as they were.
        QCOMPARE(e.Number, 380L);
        QCOMPARE(e.Description, QString("Invalid property value"));
        QCOMPARE(kit::Dump(c), before);
        QCOMPARE(c.undoStack()->count(), steps);
        QCOMPARE(c.DefaultDrawWidth(), drawWidth);
        QCOMPARE(c.DefaultFont().Size, fontSize);
    }

    void pointsTheCanvasWorksOutStayWithinBounds_data()
    {
        // A node's box before and after a change; its links' ends follow it.
        QTest::addColumn<QRectF>("before");
        QTest::addColumn<QRectF>("after");
        QTest::addColumn<bool>("locked");
        for (bool locked : {false, true}) {
            const char* how = locked ? "locked ends" : "free ends";
            // far() is MaxRealValue, so these boxes reach the largest value a canvas keeps.
            QTest::addRow("moved to the bound, %s", how) << QRectF(0, 0, 100, 100) << QRectF(far(), far(), 100, 100) << locked;
            QTest::addRow("grown to the bound, %s", how) << QRectF(0, 0, 100, 100) << QRectF(0, -far(), far(), far()) << locked;
            // The box grows from 1e-300 to about far() on each side, a scale of roughly
            // far()/1e-300. Link points that follow by that ratio must still end within the bound.
            QTest::addRow("a tiny box grown huge, %s", how) << QRectF(0, 0, 1e-300, 1e-300) << QRectF(-far(), -far(), far(), far())
                                                           << locked;
        }
    }

    void pointsTheCanvasWorksOutStayWithinBounds()
    {
        QFETCH(QRectF, before);
        QFETCH(QRectF, after);
        QFETCH(bool, locked);
        CanvasModel c;
        CanvasNode* moved = c.Nodes().Add(before.x(), before.y(), before.width(), before.height());
        // The other node sits at -far(), so the outgoing link already spans the whole range.
        CanvasNode* other = c.Nodes().Add(-far(), 0, 100, 100);
        CanvasLink* out = c.AddLink(moved, other);
        CanvasLink* self = c.AddLink(moved, moved);
        for (CanvasLink* l : {out, self}) {
            // The last point starts at a corner of the bound. The same points are tried with both
            // ends locked and with both free.
            l->setPoints({QPointF(500, -500), QPointF(0, 700), QPointF(-far(), far())});
            l->setPointLockA(locked);
            l->setPointLockB(locked);
        }
        // After the change every point of both links must lie within ±far(), and the canvas must
        // still save and reload unchanged.
        moved->setBounds(after);
        for (CanvasLink* l : {out, self})
            for (const QPointF& p : l->Points())
                QVERIFY2(std::abs(p.x()) <= far() && std::abs(p.y()) <= far(), qPrintable(kit::ValueText(l->Points())));
        CanvasModel back;
        QCOMPARE(ErrorOf([&] { back.loadFromBytes(c.saveToBytes()); }).Description, QString());
        QCOMPARE(kit::Dump(back), kit::Dump(c));
    }

    void fontsFollowOneRule_data()
    {
        QTest::addColumn<::Font>("a");
        QTest::addColumn<::Font>("b");
        QTest::addColumn<bool>("same");
        const ::Font arial = MakeFont("Arial", 8.25);
        QTest::newRow("identical") << arial << MakeFont("Arial", 8.25) << true;
        // Names are compared with case, so ARIAL and Arial differ.
        QTest::newRow("the name's case counts") << arial << MakeFont("ARIAL", 8.25) << false;
        // Sizes are kept to 4 decimals: 8.25000004 rounds to 8.25 and matches, while 8.2501 stays
        // different.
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
            // Hashes are checked only for equal fonts, because unequal fonts may share a hash.
            QCOMPARE(qHash(a), qHash(b));
            QCOMPARE(na.hash(), nb.hash());
            QCOMPARE(la.hash(), lb.hash());
        }

        // Setting the other font is a change, recorded and kept to 4 decimals, exactly when they differ.
        CanvasModel c;
        CanvasNode* n = c.Nodes().Add(0, 0, 100, 100);
        // Font a is set first so that setting b afterwards is measured against it.
        n->setFont(a);
        const int steps = c.undoStack()->count();
        n->setFont(b);
        QCOMPARE(c.undoStack()->count(), steps + (same ? 0 : 1));
        // When the fonts are equal, setting b is no change, so the size stays the rounded size of
        // a.
        QCOMPARE(n->Font().Size, RoundFontSize(same ? a.Size : b.Size));
        c.setDefaultFont(b);
        QCOMPARE(c.DefaultFont().Size, RoundFontSize(b.Size));

        // A canvas file gives the same fonts: sizes to 4 decimals, names as written.
        const QByteArray file = R"({"format":"quillmere-canvas","version":1,"nodes":[{"id":0,"Font":)" + FontJson(a)
            + R"(},{"id":1,"Font":)" + FontJson(b) + "}]}";
        // The file holds two nodes, id 0 with font a and id 1 with font b, and both are read back
        // through nodeAt.
        CanvasModel loaded;
        loaded.loadFromBytes(file);
        const ::Font first = loaded.nodeAt(0)->Font(), second = loaded.nodeAt(1)->Font();
        QCOMPARE(first == second, same);
        QCOMPARE(second.Size, RoundFontSize(b.Size));
        // The name is kept as written, with no change of case.
        QCOMPARE(second.Name, b.Name);
    }
};

QM_TEST_MAIN(TestCanvasValues)
#include "test_canvasvalues.moc"
