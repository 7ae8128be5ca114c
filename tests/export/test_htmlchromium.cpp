// The HTML page set as a browser shows it: headless Chromium opens the frameset of a three-slice
// map, written into a folder whose name holds a space, "#" and a quote, and takes a screenshot,
// kept beside the test for a look. The index frame on the left and the first slice's page on the
// right both draw something.
#include "ExportTestKit.h"
#include "TestMain.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>

using namespace kit;

class TestHtmlChromium : public QObject {
    Q_OBJECT

    // Whether the part of the image between the two fractions of its width holds dark pixels.
    static bool Drawn(const QImage& image, double from, double to)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = int(image.width() * from); x < int(image.width() * to); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
        return false;
    }

private slots:
    void framesetScreenshot()
    {
        UseSettings();
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        QVERIFY2(!chromium.isEmpty(), "chromium is not installed (scripts/install-deps test)");
        QTemporaryDir dir;
        const QString folder = QStringLiteral("a #1 \"b\"");
        QVERIFY(QDir(dir.path()).mkdir(folder));
        const QString target = dir.filePath(folder + QStringLiteral("/report.htm"));
        FixtureWindow f({NastyCaption, QStringLiteral("Kiwi"), QStringLiteral("Lime")});
        for (int i = 1; i < 3; ++i)
            Node(*f.w.canvases[i], f.w.tabs.captions[i]);
        ExportRun(f.w.canvases[0], target).choose(false, Nodes | Details | Picture, true).ok();
        QVERIFY(QFile::exists(target));

        const QString shot = QStringLiteral(QM_TEST_BINARY_DIR "/htmlframeset.png");
        QFile::remove(shot);
        QProcess p;
        // No sandbox: CI runs as root. No network, no first-run work.
        p.start(chromium, {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                           QStringLiteral("--disable-background-networking"), QStringLiteral("--disable-component-update"),
                           QStringLiteral("--disable-sync"), QStringLiteral("--disable-default-apps"),
                           QStringLiteral("--no-first-run"), QStringLiteral("--no-default-browser-check"),
                           QStringLiteral("--user-data-dir=") + dir.filePath("profile"),
                           QStringLiteral("--window-size=1200,800"), QStringLiteral("--virtual-time-budget=3000"),
                           QStringLiteral("--screenshot=") + shot, QUrl::fromLocalFile(target).toString()});
        QVERIFY2(p.waitForFinished(90000), "chromium did not finish");
        const QImage image(shot);
        QVERIFY2(!image.isNull(), p.readAllStandardError().constData());
        QVERIFY(Drawn(image, 0.0, 0.2));
        QVERIFY(Drawn(image, 0.3, 1.0));
    }
};

QM_TEST_MAIN(TestHtmlChromium)
#include "test_htmlchromium.moc"
