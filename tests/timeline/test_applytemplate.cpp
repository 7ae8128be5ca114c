// Applying an item of the templates bar: the question and its answers, which files are templates,
// the background the template's marker hands over, keys, undo, and templates that cannot be read.
#include "FailureHelpers.h"
#include "ImageList.h"
#include "TemplateTestKit.h"
#include "TestMain.h"
#include "applytemplate.h"
#include "clsfrmMain.h"
#include "files.h"
#include "templatesbar.h"

#include <QCryptographicHash>
#include <QDir>
#include <QListWidget>

namespace {
// Fill colour of the template's marker; backgroundFromTheTemplate expects the slice's back colour
// to become this value whenever the template carries its marker.
constexpr OleColor TemplateColour = 0x0000FF00;
// Back colour that init gives the slice; the tests expect it unchanged when the template brings no
// marker or cannot be read.
constexpr OleColor SliceColour = 0x00FFFFFF;
// Fill of a marker the slice already had, so that after applying it can be told apart from the
// template's marker.
constexpr OleColor SliceMarkerFill = 0x00FF0000;

// The template's slice: three nodes, two of them linked; with a background, its marker.
void TemplateSlice(CanvasModel& c, bool withMarker)
{
    // A and B lie far apart on one row and C below A; the single A–B link is why one Undo in
    // flatTemplateTwice leaves linkCount at 1.
    CanvasNode* a = kit::Node(c, QStringLiteral("A"), 300, 300);
    CanvasNode* b = kit::Node(c, QStringLiteral("B"), 3000, 300);
    kit::Node(c, QStringLiteral("C"), 300, 3000);
    c.AddLink(a, b);
    // Without a marker the template hands over no background, so the slice keeps SliceColour and
    // its picture stays null.
    if (!withMarker)
        return;
    // Any non-empty picture will do: backgroundFromTheTemplate checks only that the slice's
    // Picture is no longer null afterwards.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    // The fresh model has no DiagramText node; with true the call returns one that is used at
    // once, so the marker exists from here on.
    CanvasNode* marker = LocateTimelineNode(c, Timeline::DiagramText, true, nullptr);
    marker->setHidden(true);
    marker->setFillColor(TemplateColour);
    marker->setPicture(CanvasPicture::fromImage(picture));
}

// A template database of that slice at the path.
void TemplateDB(const QString& path, bool withMarker = true)
{
    // The slice is built in a model of its own and saved as a canvas file, then packed with an
    // icon into the template database at path by CreateTemplate.
    CanvasModel c;
    TemplateSlice(c, withMarker);
    const QString canvas = path + QStringLiteral(".canvas");
    const QString icon = path + QStringLiteral(".ico");
    c.SaveFile(canvas);
    kit::IconFile(icon, Qt::blue);
    CreateTemplate(canvas, icon, path);
    // Both intermediate files are deleted, so only the template remains next to the test's other
    // files.
    QFile::remove(canvas);
    QFile::remove(icon);
}

// Collects every node's key in model order; a node drawn without a key gives an empty string,
// which flatTemplateTwice removes before counting.
QStringList Keys(CanvasModel& c)
{
    QStringList keys;
    for (CanvasNode* n : c.Nodes())
        keys << n->Key();
    return keys;
}

// SHA-256 of the file's bytes, compared before and after applying to show the template on disk is
// only read.
QByteArray Hash(const QString& path) { return QCryptographicHash::hash(kit::Bytes(path), QCryptographicHash::Sha256); }

// Lists every file in TempPath, hidden and system ones included; cleanup requires this list to be
// empty after each test.
QStringList TempLeft() { return QDir(TempPath()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
}

// Each test gets a fresh headless window whose one slice holds the node "mine" with SliceColour, a
// scratch model for ApplyTemplateItem, and a list widget standing in for the templates bar.
class TestApplyTemplate : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<HeadlessWindow> w_;
    std::unique_ptr<CanvasModel> scratch_;
    // Parent of every item made by item(); missingFileLeavesTheBar expects applying to take the
    // item out of it.
    QListWidget bar_;
    int inserts_ = 0;

    CanvasModel& slice(int i = 0) { return *w_->canvases[i]; }

    // The window's slice insert as a test double: the name from the input box, nothing without one.
    SliceInserter inserter()
    {
        // The name comes from TestUi's queued input answers; an empty one returns early, so no
        // slice is added and the rows "New, no name" expect one slice and nothing loaded.
        return [this] {
            ++inserts_;
            const QString name = Ui::get().InputBox(QStringLiteral("Enter the new name"));
            if (name.isEmpty())
                return;
            w_->AddCanvas();
            w_->tabs.setTabCount(w_->tabs.TabCount() + 1);
            w_->tabs.captions.last() = name;
        };
    }

    QListWidgetItem* item(const QString& path, const QString& tag = {})
    {
        // Text is the base name, the path goes in the Key role and the tag in the Tag role; the
        // tag "Flat" marks a saved canvas file rather than a template database.
        auto* it = new QListWidgetItem(QFileInfo(path).completeBaseName(), &bar_);
        it->setData(TemplatesBarRole::Key, path);
        it->setData(TemplatesBarRole::Tag, tag);
        return it;
    }

    // A new inserter is made on each call; every call shares this->inserts_ and the same scratch
    // model.
    void apply(QListWidgetItem* it) { ApplyTemplateItem(*w_, *it, *scratch_, inserter()); }

private slots:
    void initTestCase() { kit::TemplateWords(); }

    void init()
    {
        // Clears TestUi's recorded prompts and queued answers so that no data row sees another
        // row's.
        TestUi().clear();
        bar_.clear();
        inserts_ = 0;
        w_ = std::make_unique<HeadlessWindow>();
        scratch_ = std::make_unique<CanvasModel>();
        kit::Node(slice(), QStringLiteral("mine"), 6000, 6000);
        slice().setBackColor(SliceColour);
        // Reset after the setup edits, so a Dirty flag set later can come only from applying.
        w_->document.Dirty = false;
    }

    void cleanup() { QCOMPARE(TempLeft(), QStringList()); }

    // before is the remembered answer ("missing" for none); button and tick are what the driver
    // clicks in the question box; name is the input box reply; after is what is remembered at the
    // end.
    void question_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("sliceAdded");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("after");
        // The question is shown, New is clicked with the tick and "Plan" entered: a second slice
        // holds A, B and C, the map is changed, and 2 is remembered.
        QTest::newRow("missing: New, remembered") << "missing" << "New" << true << "Plan" << true << true << 2;
        QTest::newRow("missing: Update") << "missing" << "Update" << false << "" << false << true << -1;
        QTest::newRow("missing: Cancel") << "missing" << "Cancel" << true << "" << false << false << -1;
        QTest::newRow("missing: close box") << "missing" << "close" << false << "" << false << false << -1;
        // New is answered but the name is empty: the inserter returns early, so nothing is loaded
        // and the map stays unchanged.
        QTest::newRow("missing: New, no name") << "missing" << "New" << false << "" << false << false << -1;
        QTest::newRow("1: Update unasked") << "1" << "" << false << "" << false << true << 1;
        QTest::newRow("2: New unasked") << "2" << "" << false << "Plan" << true << true << 2;
        // A remembered 2 skips the question and stays 2 even though the empty name stops the load.
        QTest::newRow("2: New unasked, no name") << "2" << "" << false << "" << false << false << 2;
        QTest::newRow("0: as Cancel") << "0" << "" << false << "" << false << false << 0;
    }

    // What each answer does to the slices, the map's changed flag and the remembered answer.
    void question()
    {
        QFETCH(QString, before);
        QFETCH(QString, button);
        QFETCH(bool, tick);
        QFETCH(QString, name);
        QFETCH(bool, sliceAdded);
        QFETCH(bool, loaded);
        QFETCH(int, after);
        kit::Store(before);
        const QString path = dir_.filePath(QStringLiteral("Plan.qmt"));
        TemplateDB(path);
        TestUi().inputAnswers << name;
        // Arms a driver that clicks the button and the tick once the question appears; it runs
        // only when no answer is remembered.
        kit::Answer answer(button, tick);
        apply(item(path));
        QVERIFY(!answer.driver.timedOut());
        QCOMPARE(answer.driver.ran(), before == QLatin1String("missing"));
        QCOMPARE(w_->canvases.size(), sliceAdded ? 2 : 1);
        QCOMPARE(w_->currentTab, sliceAdded ? 1 : 0);
        const QStringList template3{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        if (sliceAdded)
            QCOMPARE(kit::VisibleTexts(slice(1)), template3);
        else if (loaded)
            QCOMPARE(kit::VisibleTexts(slice()), QStringList(template3) << QStringLiteral("mine"));
        // "A" can be in the first slice only when the template went into it, not into a new slice.
        QCOMPARE(kit::VisibleTexts(slice()).contains(QStringLiteral("A")), loaded && !sliceAdded);
        QCOMPARE(w_->document.Dirty, loaded);
        QCOMPARE(kit::Stored(), after);
    }

    // The kind goes by the extension after the last ".", in any letter case: the bar lists each
    // file with that kind, and a click applies a template and opens any other file in its program.
    void kindByExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isTemplate");
        QTest::newRow("a.qmt") << "a.qmt" << true;
        // Letter case does not matter, and "a.qmt.txt" counts only its last extension, so it is
        // not a template.
        QTest::newRow("A.QMT") << "A.QMT" << true;
        QTest::newRow("system") << "system" << false;
        QTest::newRow("a.qmt.txt") << "a.qmt.txt" << false;
        QTest::newRow("Mexico") << "Mexico" << false;
    }

    void kindByExtension()
    {
        QFETCH(QString, name);
        QFETCH(bool, isTemplate);
        kit::Store(QStringLiteral("1"));
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        TemplateDB(path);
        ImageList pictures;
        QListWidget listed;
        // The folder is passed with a trailing slash; an item that is not a template is tagged
        // "EXTERNAL".
        LoadBarDetails(listed, folder.path() + QLatin1Char('/'), {name}, pictures, {});
        QCOMPARE(listed.count(), 1);
        QCOMPARE(listed.item(0)->data(TemplatesBarRole::Tag).toString(),
                 isTemplate ? QString() : QStringLiteral("EXTERNAL"));

        QListWidgetItem* it = item(path);
        apply(it);
        // 4 is A, B, C plus "mine"; 1 is "mine" alone, since a file that is not a template is
        // opened and not loaded.
        QCOMPARE(kit::VisibleTexts(slice()).size(), isTemplate ? 4 : 1);
        QCOMPARE(it->data(TemplatesBarRole::Tag).toString(), isTemplate ? QString() : QStringLiteral("EXTERNAL"));
        const QList<FakeUi::Prompt> launched = TestUi().promptsOf(QStringLiteral("OpenFile"));
        QCOMPARE(launched.size(), isTemplate ? 0 : 1);
        if (!isTemplate)
            QCOMPARE(launched.first().text, path);
    }

    void missingFileLeavesTheBar()
    {
        const QString path = dir_.filePath(QStringLiteral("gone.qmt"));
        QPointer<QListWidget> guard(&bar_);
        apply(item(path));
        // The missing file's item has been removed, as the message announces.
        QCOMPARE(bar_.count(), 0);
        const QList<FakeUi::Prompt> boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text,
                 QStringLiteral("The file '") + path + QStringLiteral("' was not found!\r\rIt will be removed from the list."));
        QCOMPARE(boxes.first().style, MsgBoxStyle::Information);
        QVERIFY(!w_->document.Dirty);
    }

    // Only the marker that came with the template hands over the background, and it goes; a
    // marker the slice had stays as it was.
    void backgroundFromTheTemplate_data()
    {
        QTest::addColumn<bool>("sliceMarker");
        QTest::addColumn<bool>("templateMarker");
        QTest::newRow("slice without marker") << false << true;
        QTest::newRow("slice with its marker") << true << true;
        QTest::newRow("template without marker") << true << false;
    }

    void backgroundFromTheTemplate()
    {
        QFETCH(bool, sliceMarker);
        QFETCH(bool, templateMarker);
        kit::Store(QStringLiteral("1"));
        QString ownKey;
        // The slice gets its own hidden marker with a distinct fill and key, so that it can be
        // identified after the template is applied.
        if (sliceMarker) {
            CanvasNode* own = LocateTimelineNode(slice(), Timeline::DiagramText, true, nullptr);
            own->setHidden(true);
            own->setFillColor(SliceMarkerFill);
            own->setKey(QStringLiteral("{OWN}"));
            ownKey = own->Key();
        }
        const QString path = dir_.filePath(QStringLiteral("Background.qmt"));
        TemplateDB(path, templateMarker);
        apply(item(path));
        // Row "slice with its marker": the back colour still becomes TemplateColour, yet the one
        // marker left is the slice's own, with key {OWN}.
        QCOMPARE(slice().BackColor(), templateMarker ? TemplateColour : SliceColour);
        QCOMPARE(slice().Picture().isNull(), !templateMarker);
        const QList<CanvasNode*> markers = kit::DiagramMarkers(slice());
        // The template's marker is gone after handing over; only a marker the slice had before may
        // remain.
        QCOMPARE(markers.size(), sliceMarker ? 1 : 0);
        if (sliceMarker) {
            QCOMPARE(markers.first()->Key(), ownKey);
            QCOMPARE(markers.first()->FillColor(), SliceMarkerFill);
            QVERIFY(markers.first()->Hidden());
        }
    }

    // The template on disk is only read; each application adds the same nodes under keys of
    // their own, and one Undo takes back one application.
    void flatTemplateTwice()
    {
        kit::Store(QStringLiteral("1"));
        const QString path = dir_.filePath(QStringLiteral("Flat.qmt"));
        {
            // A canvas saved directly at path, with no marker and no database, applied through
            // items tagged "Flat".
            CanvasModel c;
            TemplateSlice(c, false);
            c.SaveFile(path);
        }
        const QByteArray before = Hash(path);
        apply(item(path, QStringLiteral("Flat")));
        const QStringList first = Keys(slice());
        apply(item(path, QStringLiteral("Flat")));
        QCOMPARE(Hash(path), before);
        QCOMPARE(kit::VisibleTexts(slice()), (QStringList{"A", "A", "B", "B", "C", "C", "mine"}));
        QStringList both = Keys(slice());
        both.removeAll(QString()); // the slice's own node was drawn without a key
        // Six distinct keys: the second application did not reuse the first one's keys.
        QCOMPARE(QSet<QString>(both.begin(), both.end()).size(), 6);
        slice().Undo();
        // Undo removes only the second application, so the keys match the list taken after the
        // first.
        QCOMPARE(Keys(slice()), first);
        QCOMPARE(slice().linkCount(), 1);
    }

    // A template that cannot be read or loaded: the error names the file; the slice, a new slice
    // and the template stay as they were.
    void unreadableTemplate_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("answer");
        QTest::newRow("no table Template") << "no table" << "" << "1";
        QTest::newRow("no row") << "no row" << "" << "1";
        QTest::newRow("no database") << "text" << "" << "1";
        QTest::newRow("MAP the canvas refuses") << "bad map" << "" << "1";
        QTest::newRow("flat file the canvas refuses") << "text" << "Flat" << "1";
        QTest::newRow("into a new slice") << "bad map" << "" << "2";
    }

    void unreadableTemplate()
    {
        QFETCH(QString, damage);
        QFETCH(QString, tag);
        QFETCH(QString, answer);
        kit::Store(answer);
        // Queued for the "into a new slice" row, whose remembered answer 2 asks the inserter for a
        // name.
        TestUi().inputAnswers << QStringLiteral("New one");
        const QString path = dir_.filePath(QStringLiteral("Broken.qmt"));
        // dir_ is shared by all rows, so the previous row's Broken.qmt is removed before a new one
        // is written.
        QFile::remove(path);
        if (damage == QLatin1String("no table")) {
            dao::CreateDatabase(path, QLatin1String(dao::dbLangGeneral))
                ->Execute(QStringLiteral("CREATE TABLE Other (x TEXT)"));
        } else if (damage == QLatin1String("no row")) {
            QString p = path;
            // CreateTemplateDB takes a non-const reference, hence the copy; it leaves a template
            // table without a row.
            CreateTemplateDB(p);
        } else if (damage == QLatin1String("bad map")) {
            const QString junk = path + QStringLiteral(".junk");
            kit::WriteBytes(junk, "{ not a canvas");
            // The junk file serves as both canvas and icon, so the database holds a map the canvas
            // refuses.
            CreateTemplate(junk, junk, path);
            QFile::remove(junk);
        } else {
            // Plain text: not a database for untagged rows, and not a loadable canvas for the
            // "Flat" row.
            kit::WriteBytes(path, "just some text\n");
        }
        const QByteArray before = Hash(path);
        const QStringList keys = Keys(slice());

        const AppError e = ErrorOf([&] { apply(item(path, tag)); });
        QVERIFY(e.Number != 0);
        QVERIFY2(e.Description.contains(path), qPrintable(e.Description));
        QCOMPARE(Keys(slice()), keys);
        // With answer 2 the slice the inserter added before the load failed stays behind, with no
        // nodes.
        QCOMPARE(w_->canvases.size(), answer == QLatin1String("2") ? 2 : 1);
        if (answer == QLatin1String("2"))
            QCOMPARE(w_->canvases[1]->Nodes().Count(), 0);
        QCOMPARE(Hash(path), before);
        QCOMPARE(slice().BackColor(), SliceColour);
    }
};

QM_TEST_MAIN(TestApplyTemplate)
#include "test_applytemplate.moc"
