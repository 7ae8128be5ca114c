// The templates bar: its bars come from the template folders, a bar's items from its folder the
// first time it is opened, and a second window copies the bars of the first.
#include "ImageList.h"
#include "TemplateTestKit.h"
#include "TestMain.h"
#include "templatesbar.h"
#include "vocabulary.h"

#include <QDir>
#include <QToolBox>

namespace {
struct Item {
    QString text;
    QString tag;
    QString picture; // "own": stored under the item's path; "FLAT"; "": none
    bool operator==(const Item&) const = default;
};
QDebug operator<<(QDebug d, const Item& i) { return d << i.text << i.tag << i.picture; }

QList<Item> Items(const QListWidget& bar, const ImageList& pictures)
{
    QList<Item> items;
    for (int i = 0; i < bar.count(); ++i) {
        const QListWidgetItem* item = bar.item(i);
        const int icon = item->data(TemplatesBarRole::Icon).toInt();
        const QString key = pictures.Key(icon);
        const QString picture = key == item->data(TemplatesBarRole::Key).toString() ? QStringLiteral("own") : key;
        items.append({item->text(), item->data(TemplatesBarRole::Tag).toString(), picture});
    }
    return items;
}

QStringList Captions(const QToolBox& RB)
{
    QStringList captions;
    for (int i = 0; i < RB.count(); ++i)
        captions << RB.itemText(i);
    return captions;
}
}

class TestTemplatesBar : public QObject {
    Q_OBJECT
    std::unique_ptr<kit::ScopedAppDir> app_;
    ImageList MilRB;
    QStringList status;
    StatusWriter writer = [this](const QString& text) { status << text; };

    QString templates(const QString& name = {}) const { return app_->path(QStringLiteral("Templates/")) + name; }

private slots:
    void initTestCase() { sTemplateExt = QStringLiteral("qmt"); }

    // A Templates folder with one of each kind of file, a sub-folder holding a sub-folder.
    void init()
    {
        TestUi().clear();
        status.clear();
        MilRB = ImageList();
        MilRB.AddIconHandle(QStringLiteral("FLAT"), QIcon(QPixmap(16, 16)));
        app_ = std::make_unique<kit::ScopedAppDir>();
        QVERIFY(QDir().mkpath(templates(QStringLiteral("Teams/Deeper"))));
        kit::WriteBytes(templates("a-broken.qmt"), "These are not the bytes of any template.");
        kit::TemplateDB(templates("Budget.qmt"), QStringLiteral("Budget"), Qt::green);
        kit::CanvasFile(templates("Flow.QMT"), QStringLiteral("Flow"));
        kit::IconFile(templates("logo.ico"), Qt::blue);
        kit::WriteBytes(templates("notes.txt"), "Notes\r\n");
        kit::WriteBytes(templates("README"), "Read me\r\n");
        dao::CreateDatabase(templates("Registry.qmt"))->Execute(QStringLiteral("CREATE TABLE Other (Name TEXT)"));
        QString rowless = templates("Rowless.qmt");
        CreateTemplateDB(rowless);
        kit::TemplateDB(templates("Teams/Org.qmt"), QStringLiteral("Org"));
        kit::TemplateDB(templates("Teams/Deeper/Lost.qmt"), QStringLiteral("Lost"));
    }

    void cleanup() { app_.reset(); }

    // Building reads folder names only: one empty bar for the folder and one per sub-folder.
    void barsComeFromTheFolders()
    {
        QToolBox RB;
        int opened = 0;
        connect(&RB, &QToolBox::currentChanged, this, [&] { ++opened; });
        LoadRadBar(RB, MilRB, nullptr, writer);
        QCOMPARE(Captions(RB), (QStringList{"Templates", "Teams"}));
        QCOMPARE(RadBarKey(RB, 0), templates());
        QCOMPARE(RadBarKey(RB, 1), templates("Teams"));
        QCOMPARE(RadBar(RB, 0)->count(), 0);
        QCOMPARE(RadBar(RB, 1)->count(), 0);
        QCOMPARE(RadBar(RB, 1)->palette().color(QPalette::Base), QColor(0xE0, 0xE0, 0xE0));
        QCOMPARE(status, (QStringList{"Loading Bar Items (Getting Dirs)...", "Loading Bar Items (Getting Files)..."}));
        QCOMPARE(opened, 0);
        QCOMPARE(MilRB.Count(), 1);

        // Built again, the bars are the same, not added to.
        LoadRadBar(RB, MilRB, nullptr, writer);
        QCOMPARE(Captions(RB), (QStringList{"Templates", "Teams"}));
    }

    void aMissingFolderGivesOneEmptyBar()
    {
        QVERIFY(QDir(templates()).removeRecursively());
        QToolBox RB;
        LoadRadBar(RB, MilRB, nullptr, writer);
        QCOMPARE(Captions(RB), QStringList{"Templates"});
        QCOMPARE(RadBar(RB, 0)->count(), 0);
        QCOMPARE(RadBarFolderToFill(RB, 0), templates());
    }

    // The folder is found whatever the case of its name.
    void theFolderNameIgnoresCase()
    {
        QVERIFY(QDir(app_->path({})).rename(QStringLiteral("Templates"), QStringLiteral("templates")));
        QToolBox RB;
        LoadRadBar(RB, MilRB, nullptr, writer);
        QCOMPARE(RadBarKey(RB, 0), app_->path(QStringLiteral("templates/")));
        QCOMPARE(Captions(RB), (QStringList{"Templates", "Teams"}));
    }

    // Opening the bar lists each kind as such; a name without "." keeps its whole name; icons and
    // SQLite files of another layout are not listed; the two template files that cannot be read are
    // left out and named in one message, and the files after them are still listed.
    void openingABarListsItsFolder()
    {
        QToolBox RB;
        LoadRadBar(RB, MilRB, nullptr, writer);
        status.clear();
        const QString folder = RadBarFolderToFill(RB, 0);
        QCOMPARE(folder, templates());
        FillRadBar(*RadBar(RB, 0), folder, MilRB, writer);

        const QList<Item> expected{{"Budget", "", "own"}, {"Flow", "Flat", "FLAT"}, {"notes", "EXTERNAL", "own"}, {"README", "EXTERNAL", "own"}};
        QCOMPARE(Items(*RadBar(RB, 0), MilRB), expected);
        QCOMPARE(RadBar(RB, 0)->item(0)->data(TemplatesBarRole::Key).toString(), templates("Budget.qmt"));
        QCOMPARE(MilRB.Icon(templates("Budget.qmt")).pixmap(32).toImage().pixelColor(16, 16), QColor(Qt::green));
        QStringList loading;
        for (const QString& name : QDir(templates()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase))
            loading << QStringLiteral("Loading ") + name + QStringLiteral("...");
        QCOMPARE(status, loading);

        QCOMPARE(TestUi().prompts.size(), 1);
        const QString message = TestUi().prompts.at(0).text;
        QVERIFY2(message.contains(templates("a-broken.qmt")) && message.contains(templates("Rowless.qmt")), qPrintable(message));
        QVERIFY(!message.contains(QStringLiteral("Registry")));
        QVERIFY(!message.contains(QStringLiteral("Budget")));

        // Opened again, the bar keeps its items and its folder is not read again.
        QCOMPARE(RadBarFolderToFill(RB, 0), QString());
        kit::WriteBytes(templates("later.txt"), "later");
        FillRadBar(*RadBar(RB, 0), folder, MilRB, writer);
        QCOMPARE(RadBar(RB, 0)->count(), expected.size());

        // The sub-folder's bar lists its own files, not those of its sub-folder.
        FillRadBar(*RadBar(RB, 1), RadBarFolderToFill(RB, 1), MilRB, writer);
        QCOMPARE(Items(*RadBar(RB, 1), MilRB), (QList<Item>{{"Org", "", "own"}}));
    }

    void anEmptyFolderIsReadAtEveryOpening()
    {
        QVERIFY(QDir(templates()).mkdir(QStringLiteral("Empty")));
        QToolBox RB;
        LoadRadBar(RB, MilRB, nullptr, writer);
        QCOMPARE(RB.itemText(1), QStringLiteral("Empty"));
        FillRadBar(*RadBar(RB, 1), RadBarFolderToFill(RB, 1), MilRB, writer);
        QCOMPARE(RadBarFolderToFill(RB, 1), templates("Empty/"));
        kit::CanvasFile(templates("Empty/Late.qmt"), QStringLiteral("Late"));
        FillRadBar(*RadBar(RB, 1), RadBarFolderToFill(RB, 1), MilRB, writer);
        QCOMPARE(Items(*RadBar(RB, 1), MilRB), (QList<Item>{{"Late", "Flat", "FLAT"}}));
    }

    // A second window copies the bars and the items already read, pictures and kinds included,
    // without reading the folder; its other bars fill themselves from their folders.
    void aSecondWindowCopiesTheBars()
    {
        QToolBox first;
        LoadRadBar(first, MilRB, nullptr, writer);
        FillRadBar(*RadBar(first, 0), RadBarFolderToFill(first, 0), MilRB, writer);
        for (const char* name : {"Budget.qmt", "Flow.QMT", "notes.txt", "README"})
            QVERIFY(QFile::remove(templates(QLatin1String(name))));
        status.clear();

        QToolBox second;
        LoadRadBar(second, MilRB, &first, writer);
        QCOMPARE(Captions(second), Captions(first));
        QCOMPARE(RadBarKey(second, 1), RadBarKey(first, 1));
        QCOMPARE(Items(*RadBar(second, 0), MilRB), Items(*RadBar(first, 0), MilRB));
        for (int i = 0; i < RadBar(first, 0)->count(); ++i) {
            QCOMPARE(RadBar(second, 0)->item(i)->data(TemplatesBarRole::Key), RadBar(first, 0)->item(i)->data(TemplatesBarRole::Key));
            QCOMPARE(RadBar(second, 0)->item(i)->data(TemplatesBarRole::Icon), RadBar(first, 0)->item(i)->data(TemplatesBarRole::Icon));
        }
        QVERIFY(status.isEmpty());
        QCOMPARE(RadBarFolderToFill(second, 1), templates("Teams/"));
        FillRadBar(*RadBar(second, 1), RadBarFolderToFill(second, 1), MilRB, writer);
        QCOMPARE(RadBar(second, 1)->count(), 1);
        QCOMPARE(RadBar(first, 1)->count(), 0);
    }

    // A template's picture is read once per run: listed again, its database is not opened.
    void aTemplatePictureIsReadOnce()
    {
        QToolBox first;
        LoadRadBar(first, MilRB, nullptr, writer);
        FillRadBar(*RadBar(first, 1), RadBarFolderToFill(first, 1), MilRB, writer);
        const int pictures = MilRB.Count();
        kit::WriteBytes(templates("Teams/Org.qmt"), "Damaged since it was first listed.");

        QToolBox rebuilt;
        LoadRadBar(rebuilt, MilRB, nullptr, writer);
        FillRadBar(*RadBar(rebuilt, 1), RadBarFolderToFill(rebuilt, 1), MilRB, writer);
        QCOMPARE(Items(*RadBar(rebuilt, 1), MilRB), (QList<Item>{{"Org", "", "own"}}));
        QCOMPARE(MilRB.Count(), pictures);
        QVERIFY(TestUi().promptsOf(QStringLiteral("MsgBox")).isEmpty());
    }

    // A template whose picture is no icon is listed without one, after the message saying so.
    void aPictureThatIsNoIconIsReported()
    {
        const QString folder = templates(QStringLiteral("Teams/"));
        const QString png = app_->path(QStringLiteral("picture.png"));
        QImage(16, 16, QImage::Format_ARGB32).save(png, "PNG");
        kit::CanvasFile(app_->path(QStringLiteral("slice.canvas")), QStringLiteral("Slice"));
        CreateTemplate(app_->path(QStringLiteral("slice.canvas")), png, folder + QStringLiteral("Picture.qmt"));

        QListWidget bar;
        LoadBarDetails(bar, folder, {QStringLiteral("Picture.qmt"), QStringLiteral("Org.qmt")}, MilRB, writer);
        QCOMPARE(Items(bar, MilRB), (QList<Item>{{"Picture", "", ""}, {"Org", "", "own"}}));
        QCOMPARE(bar.item(0)->data(TemplatesBarRole::Icon).toInt(), -1);
        QCOMPARE(TestUi().prompts.size(), 1);
        QCOMPARE(TestUi().prompts.at(0).text, QStringLiteral("Invalid Picture Format...\r\nExpected Icon Format."));
        QCOMPARE(TestUi().prompts.at(0).style, 0);
    }
};

QM_TEST_MAIN(TestTemplatesBar)
#include "test_templatesbar.moc"
