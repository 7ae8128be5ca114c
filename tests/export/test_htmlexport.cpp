// A slice exported as an HTML page: the option table on a slice holding every kind of node and
// outside text, the export fonts, the progress over hidden nodes, the picture's size and the
// names of its file; the whole map as a page set: its files, the frameset and the index page.
#include "CanvasPictures.h"
#include "ExportTestKit.h"
#include "RichDocument.h"
#include "TestMain.h"
#include "keys.h"

#include "exportfiles.h"

#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>

using namespace kit;

class TestHtmlExport : public QObject {
    Q_OBJECT

    // Exports slice index of the window alone; the page's path.
    QString exportSlice(HeadlessWindow& w, int index, int options, const QString& folder)
    {
        const QString page = folder + QStringLiteral("/page.htm");
        ExportRun(w.canvases[index], page).choose(false, options, false).ok();
        return page;
    }

    // The style attribute of the first span whose text begins with text.
    static QString StyleOf(const QString& page, const QString& text)
    {
        QFile file(page);
        file.open(QIODevice::ReadOnly);
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("span")) {
                const QString style = xml.attributes().value(QStringLiteral("style")).toString();
                if (xml.readElementText().startsWith(text))
                    return style;
            }
        }
        return {};
    }


    struct Anchor {
        QString href, id, target, text;
    };
    // The index page's anchors, in order; error gets what keeps it from reading as XML.
    static QList<Anchor> Anchors(const QString& page, QString* error)
    {
        QFile file(page);
        file.open(QIODevice::ReadOnly);
        QXmlStreamReader xml(&file);
        QList<Anchor> out;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("a")) {
                const auto a = xml.attributes();
                Anchor anchor{a.value(QStringLiteral("href")).toString(), a.value(QStringLiteral("id")).toString(),
                              a.value(QStringLiteral("target")).toString(), {}};
                anchor.text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                out << anchor;
            }
        }
        if (xml.hasError())
            *error = xml.errorString();
        return out;
    }

    // The frameset's frames by name: their src as local paths; error as above.
    static QMap<QString, QString> Frames(const QString& page, QString* error)
    {
        QFile file(page);
        file.open(QIODevice::ReadOnly);
        QXmlStreamReader xml(&file);
        QMap<QString, QString> out;
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("frame")) {
                const QUrl url(xml.attributes().value(QStringLiteral("src")).toString(), QUrl::StrictMode);
                out[xml.attributes().value(QStringLiteral("name")).toString()]
                    = url.isLocalFile() ? url.toLocalFile() : QStringLiteral("(not a file URL) ") + url.toString();
            }
        if (xml.hasError())
            *error = xml.errorString();
        return out;
    }

    // A map of three slices, the first the fixture, captioned with markup.
    static const QStringList& Captions()
    {
        static const QStringList captions = {NastyCaption, QStringLiteral("Two \"&\""), QStringLiteral("Three")};
        return captions;
    }

private slots:
    void initTestCase() { UseSettings(); }

    void optionTable_data() { AddOptionRows(); }

    void optionTable()
    {
        QFETCH(int, options);
        QTemporaryDir dir;
        FixtureWindow f;
        const QString page = exportSlice(f.w, 0, options, dir.path());
        QStringList images;
        QString error;
        const QStringList lines = HtmlLines(page, &images, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(lines, options == NoNodes ? QStringList() : FixtureLines(options));
        QCOMPARE(images.size(), (options & Picture) ? 1 : 0);
        for (const QString& image : images)
            QVERIFY2(QFile::exists(dir.filePath(image)), qPrintable(image));
        // An empty report is still a landscape page.
        QFile file(page);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("size: landscape"));
    }

    void labelsAndValuesTakeTheExportFonts()
    {
        QTemporaryDir dir;
        FixtureWindow f;
        const QString page = exportSlice(f.w, 0, Nodes, dir.path());
        const QString label = StyleOf(page, QStringLiteral("Text: "));
        const QString value = StyleOf(page, QStringLiteral("Only dated"));
        QVERIFY2(label.contains(QLatin1String("'DejaVu Sans'")) && label.contains(QLatin1String("font-size: 10pt"))
                     && label.contains(QLatin1String("bold")),
                 qPrintable(label));
        QVERIFY2(value.contains(QLatin1String("'DejaVu Serif'")) && value.contains(QLatin1String("font-size: 12pt"))
                     && !value.contains(QLatin1String("bold")),
                 qPrintable(value));
    }

    void aFontNameCannotBreakThePage()
    {
        const QString saved = sExportDataFont;
        sExportDataFont = QStringLiteral("Evil'; } </style><script>alert(1)</script> \"x");
        QTemporaryDir dir;
        FixtureWindow f;
        const QString page = exportSlice(f.w, 0, Nodes, dir.path());
        sExportDataFont = saved;
        QString error;
        QCOMPARE(HtmlLines(page, nullptr, &error), FixtureLines(Nodes));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QFile file(page);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("<script"));
    }

    void hiddenNodesCountInTheProgress()
    {
        // The fixture slice's hidden marker and month node advance the bar too; a slice without
        // nodes sets the bar back to its start and leaves its maximum as it was.
        QTemporaryDir dir;
        FixtureWindow f({QStringLiteral("One"), QStringLiteral("Empty")});
        const int count = f.w.canvases[0]->Nodes().Count();
        QCOMPARE(count, 6);
        ExportRun one(f.w.canvases[0], dir.filePath("one.htm"));
        one.choose(false, Nodes, false).ok();
        QCOMPARE(one.dialog->prg1->maximum(), count);
        QCOMPARE(one.dialog->prg1->value(), count);
        ExportRun all(f.w.canvases[0], dir.filePath("all.htm"));
        all.choose(false, Nodes, true).ok();
        QCOMPARE(all.dialog->prg1->maximum(), count);
        QCOMPARE(all.dialog->prg1->value(), 0);
        QCOMPARE(all.dialog->prg2->value(), 100);
        QCOMPARE(all.dialog->lblMap->text(), QStringLiteral("Empty"));
    }

    void pictureSize_data()
    {
        // A node of the size at 0, 0; the picture shows it with a margin.
        QTest::addColumn<QSizeF>("node");
        QTest::newRow("small: three quarters") << QSizeF(3000, 1500);
        QTest::newRow("wide: the printable width") << QSizeF(60000, 3000);
        QTest::newRow("tall: the printable height") << QSizeF(3000, 40000);
        QTest::newRow("huge: both fit") << QSizeF(400000, 300000);
    }

    void pictureSize()
    {
        QFETCH(QSizeF, node);
        QTemporaryDir dir;
        HeadlessWindow w;
        CanvasModel* c = w.canvases[0];
        c->Nodes().Add(0, 0, node.width(), node.height());
        const QSizeF natural = CanvasPictureArea(*c).size();
        RichDocument page;
        page.setLandscape(true);
        const QSizeF printable = page.printableSize();

        QStringList images;
        HtmlLines(exportSlice(w, 0, Picture, dir.path()), &images);
        QCOMPARE(images.size(), 1);
        QFile file(dir.filePath("page.htm"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral("width=\"(\\d+)\" height=\"(\\d+)\"")).match(QString::fromUtf8(file.readAll()));
        QVERIFY(m.hasMatch());
        const QSizeF shown(m.captured(1).toDouble() * 15, m.captured(2).toDouble() * 15); // twips
        const double tolerance = 15;                                                      // one pixel
        // Never larger than three quarters of the diagram, never beyond the printable area, and
        // touching one of those limits.
        QVERIFY(shown.width() <= natural.width() * 0.75 + tolerance);
        QVERIFY(shown.height() <= natural.height() * 0.75 + tolerance);
        QVERIFY(shown.width() <= printable.width() + tolerance);
        QVERIFY(shown.height() <= printable.height() + tolerance);
        const bool atThreeQuarters = std::abs(shown.width() - natural.width() * 0.75) <= tolerance;
        const bool atPageWidth = std::abs(shown.width() - printable.width()) <= tolerance;
        const bool atPageHeight = std::abs(shown.height() - printable.height()) <= tolerance;
        QVERIFY(atThreeQuarters || atPageWidth || atPageHeight);
        // The aspect stays, and the file holds twice the pixels shown.
        QVERIFY(std::abs(shown.width() / shown.height() / (natural.width() / natural.height()) - 1) < 0.02);
        const QImage image(dir.filePath(images[0]));
        QVERIFY(std::abs(image.width() - 2 * shown.width() / 15) <= 2);
        QVERIFY(std::abs(image.height() - 2 * shown.height() / 15) <= 2);
    }

    void pictureNamesUnderASeededGenerator()
    {
        // Slice 3 of four: its picture file is named "03", two characters and the picture's number.
        HeadlessWindow w;
        while (w.canvases.size() < 4)
            w.AddCanvas();
        for (int i = 0; i < 4; ++i)
            Node(*w.canvases[i], QStringLiteral("Slice %1").arg(i));
        w.tabs.captions = QStringList{"A", "B", "C", "D"};
        auto pictureOfRun = [&] {
            QTemporaryDir dir;
            SeedRandom(2004);
            const QString page = exportSlice(w, 3, Picture, dir.path());
            QStringList images;
            HtmlLines(page, &images);
            QStringList files = FilesIn(dir.path());
            files.removeOne(QStringLiteral("page.htm"));
            return std::make_pair(images, files);
        };
        const auto [images, files] = pictureOfRun();
        QCOMPARE(files.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^03..1\\.png$")).match(files[0]).hasMatch(), qPrintable(files[0]));
        QCOMPARE(images, files);
        // The same seed gives the same name.
        QCOMPARE(pictureOfRun().second, files);
    }

    // The page set of three slices, in a folder whose name holds a space, "#" and a quote: the
    // exact files, a frameset that reads as XML and points at the first page and the index page,
    // and an index of one link a tab, in tab order, into the frame "RHS".
    void wholeMapPageSet_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "out" << "report.htm";
        QTest::newRow("space, hash, quotes") << "my #1 \"best\" <o'k>" << "re port#.html";
    }

    void wholeMapPageSet()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(folder));
        const QString out = dir.filePath(folder);
        const QString target = out + u'/' + name;
        FixtureWindow f(Captions());
        for (int i = 1; i < 3; ++i)
            Node(*f.w.canvases[i], Captions()[i]);
        SeedRandom(7);
        ExportRun(f.w.canvases[2], target).choose(false, Nodes | Picture, true).ok();

        const QString base = QFileInfo(name).completeBaseName(), ext = QFileInfo(name).suffix();
        auto page = [&](int i) { return QStringLiteral("%1_%2.%3").arg(base).arg(i).arg(ext); };
        QStringList pages = {page(-1), page(0), page(1), page(2), name};
        QStringList pictures = FilesIn(out).filter(QStringLiteral(".png"));
        QCOMPARE(pictures.size(), 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY2(pictures[i].startsWith(QStringLiteral("0%1").arg(i)), qPrintable(pictures[i]));
        pages << pictures;
        pages.sort();
        QCOMPARE(FilesIn(out), pages);
        QCOMPARE(TestUi().promptsOf(QStringLiteral("OpenFile")).last().extra, target);

        QString error;
        const QMap<QString, QString> frames = Frames(target, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(frames.value(QStringLiteral("RHS")), out + u'/' + page(0));
        QCOMPARE(frames.value(QStringLiteral("LHS")), out + u'/' + page(-1));

        const QList<Anchor> anchors = Anchors(out + u'/' + page(-1), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(anchors.size(), 3);
        for (int k = 1; k <= 3; ++k) {
            const Anchor& a = anchors[k - 1];
            QCOMPARE(a.id, QStringLiteral("lk%1").arg(k));
            QCOMPARE(a.target, QStringLiteral("RHS"));
            QCOMPARE(a.text, Captions()[k - 1]);
            // A relative name, percent-encoded, of the page beside the index.
            QCOMPARE(QUrl::fromPercentEncoding(a.href.toUtf8()), page(k - 1));
            QVERIFY2(!a.href.contains(u' ') && !a.href.contains(u'#') && !a.href.contains(u'"'), qPrintable(a.href));
        }
        // Each slice page reads as XML and holds its own slice.
        for (int i = 0; i < 3; ++i) {
            const QStringList lines = HtmlLines(out + u'/' + page(i), nullptr, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY(lines.contains(QStringLiteral("Map Picture (") + Captions()[i] + QStringLiteral("): ")));
        }
    }

    // A second run to the same target writes every page again; its pictures come under a new
    // prefix and the pages name them.
    void aSecondRunOverwritesThePages()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("report.htm");
        FixtureWindow f(Captions());
        SeedRandom(11);
        ExportRun(f.w.canvases[0], target).choose(false, Nodes | Picture, true).ok();
        const QStringList first = FilesIn(dir.path());
        Node(*f.w.canvases[1], QStringLiteral("Added later"));
        f.w.tabs.captions[2] = QStringLiteral("Renamed");
        ExportRun(f.w.canvases[0], target).choose(false, Nodes | Picture, true).ok();
        QStringList images;
        QVERIFY(HtmlLines(dir.filePath("report_1.htm"), &images).contains(QStringLiteral("Text: Added later")));
        QCOMPARE(images.size(), 1);
        QVERIFY2(!first.contains(images[0]) && QFile::exists(dir.filePath(images[0])), qPrintable(images[0]));
        QString error;
        QCOMPARE(Anchors(dir.filePath("report_-1.htm"), &error).last().text, QStringLiteral("Renamed"));
        QVERIFY(error.isEmpty());
        // The first run's pictures are gone: the folder holds each page's own picture only.
        QStringList shown;
        for (int i = 0; i < 3; ++i)
            HtmlLines(dir.filePath(QStringLiteral("report_%1.htm").arg(i)), &shown);
        shown.sort();
        QCOMPARE(FilesIn(dir.path()).filter(QStringLiteral(".png")), shown);
    }

    // Replacing a slice page removes only the pictures this program wrote for that page and that
    // still hold what it wrote; the new pictures are written over no other file. A page made
    // elsewhere, another page's pictures and a picture the user changed all stay as they were.
    void replacingAPageRemovesOnlyItsOwnPictures_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("a page made elsewhere, numbered pictures") << "foreign";
        QTest::newRow("the program's own page") << "own";
        QTest::newRow("its own page, another page of the slice beside it") << "another page";
        QTest::newRow("its own page, the picture changed since") << "changed";
    }
    void replacingAPageRemovesOnlyItsOwnPictures()
    {
        QFETCH(QString, before);
        QTemporaryDir dir;
        FixtureWindow f;
        const QString page = dir.filePath("page.htm");
        // Slice 0 alone with its picture; the names of the pictures the page shows.
        auto exportTo = [&](const QString& path, quint64 seed) {
            SeedRandom(seed);
            ExportRun(f.w.canvases[0], path).choose(false, Picture, false).ok();
            QStringList images;
            HtmlLines(path, &images);
            return images;
        };
        auto bytes = [&](const QString& name) {
            QFile file(dir.filePath(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        auto write = [&](const QString& name, const QByteArray& content) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
        };
        QStringList pages = {QStringLiteral("page.htm")};
        QMap<QString, QByteArray> stay; // by name, what each holds
        QStringList gone;
        if (before == QLatin1String("foreign")) {
            // Numbered scans, and a picture under the very name this export draws.
            QTemporaryDir trial;
            const QString drawn = exportTo(trial.filePath("page.htm"), 2).value(0);
            QVERIFY(drawn.startsWith(QLatin1String("00")));
            QString html = QStringLiteral("<html><body>");
            for (const QString& name : {QStringLiteral("00001.png"), QStringLiteral("00002.png"), drawn}) {
                write(name, "a scan of the user's: " + name.toUtf8());
                stay[name] = bytes(name);
                html += QStringLiteral("<img src=\"%1\">").arg(name);
            }
            write(QStringLiteral("page.htm"), html.toUtf8() + "</body></html>");
        } else {
            gone = exportTo(page, 1);
            QCOMPARE(gone.size(), 1);
            if (before == QLatin1String("another page")) {
                // The same slice under the same draw: once in a hundred runs without a seed.
                pages << QStringLiteral("other.htm");
                for (const QString& name : exportTo(dir.filePath("other.htm"), 1))
                    stay[name] = bytes(name);
                QCOMPARE(stay.size(), 1);
            } else if (before == QLatin1String("changed")) {
                write(gone[0], "the user's own drawing");
                stay[gone[0]] = bytes(gone[0]);
                gone.clear();
            }
        }
        const QStringList now = exportTo(page, 2);
        QCOMPARE(now.size(), 1);
        QVERIFY2(!bytes(now[0]).isEmpty(), qPrintable(now[0]));
        for (auto it = stay.cbegin(); it != stay.cend(); ++it)
            QVERIFY2(bytes(it.key()) == it.value(), qPrintable(it.key()));
        for (const QString& name : gone)
            QVERIFY2(!QFile::exists(dir.filePath(name)) && !now.contains(name), qPrintable(name));
        QStringList expected = pages + stay.keys() + now;
        expected.sort();
        QCOMPARE(FilesIn(dir.path()), expected);
    }

    // A symbolic link planted at the name of any file the export writes (the chosen one, a slice
    // page, the index page, a picture) is replaced by that file; the file it pointed to, outside
    // the folder, is never written.
    void linksAtTheExportsNamesAreReplaced_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<bool>("rtf");
        QTest::newRow("the frameset") << "report.htm" << false;
        QTest::newRow("a slice page") << "report_1.htm" << false;
        QTest::newRow("the index page") << "report_-1.htm" << false;
        QTest::newRow("a slice's picture") << "picture of slice 2" << false;
        QTest::newRow("the RTF document") << "report.rtf" << true;
    }
    void linksAtTheExportsNamesAreReplaced()
    {
        QFETCH(QString, planted);
        QFETCH(bool, rtf);
        QTemporaryDir dir;
        const QString out = dir.filePath("shared");
        QVERIFY(QDir().mkpath(out));
        const QString victim = dir.filePath("victim.txt");
        {
            QFile f(victim);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the user's own file");
        }
        FixtureWindow f(Captions());
        const QString target = out + (rtf ? "/report.rtf" : "/report.htm");
        if (planted.startsWith("picture")) {
            // The names are foreseeable: the same seed gives the same ones.
            QTemporaryDir trial;
            SeedRandom(5);
            ExportRun(f.w.canvases[0], trial.filePath("report.htm")).choose(false, Picture, true).ok();
            planted = FilesIn(trial.path()).filter(QRegularExpression("^02.*\\.png$")).value(0);
            QVERIFY(!planted.isEmpty());
        }
        QVERIFY(QFile::link(victim, out + u'/' + planted));
        const qsizetype boxes = TestUi().promptsOf(QStringLiteral("MsgBox")).size();
        SeedRandom(5);
        ExportRun(f.w.canvases[0], target).choose(rtf, Picture, true).ok();
        QCOMPARE(TestUi().promptsOf(QStringLiteral("MsgBox")).size(), boxes);
        QFile v(victim);
        QVERIFY(v.open(QIODevice::ReadOnly));
        QCOMPARE(v.readAll(), QByteArray("the user's own file"));
        const QFileInfo written(out + u'/' + planted);
        QVERIFY(!written.isSymLink());
        QVERIFY(written.isFile() && written.size() > 0);
    }

    // The frameset template read as UTF-8: placeholders replaced wherever they stand, a template
    // without them written as it stands.
    void framesetText_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both, twice") << QString::fromUtf8("\xc3\xa9 %RHS% %LHS% %RHS%")
                                     << QString::fromUtf8("\xc3\xa9 file:///o/a%20%26%23_0.htm file:///o/a%20%26%23_-1.htm "
                                                          "file:///o/a%20%26%23_0.htm");
        QTest::newRow("none") << QStringLiteral("<html>%rhs% %LHS</html>") << QStringLiteral("<html>%rhs% %LHS</html>");
    }

    void framesetText()
    {
        QFETCH(QString, templ);
        QFETCH(QString, expected);
        QCOMPARE(FramesetText(templ, QStringLiteral("/o/a &#_0.htm"), QStringLiteral("/o/a &#_-1.htm")), expected);
    }
};

QM_TEST_MAIN(TestHtmlExport)
#include "test_htmlexport.moc"
