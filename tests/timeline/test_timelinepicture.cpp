// A picture of arranged timelines, a row and a column, in the shipped look, written into the build
// folder as timeline.png for a person to look at; the test checks the months are drawn where the
// arrangement put them.
#include "CanvasIndex.h"
#include "CanvasRenderer.h"
#include "TestMain.h"
#include "TimelineTestKit.h"
#include "arrange.h"
#include "defaultnodes.h"

#include <QImage>
#include <QPainter>

using namespace kit;

namespace {
struct Dated {
    QString text;
    QString day;
    QPointF at;
};

// Months of the shipped default look, dated nodes in the user's default look around them.
void Build(CanvasModel& c, int arrangement, const QList<Dated>& nodes)
{
    LoadDefaults(c);
    SetTag(c, "TM_ALIGN", QString::number(arrangement));
    SetTag(c, "MISSING", "True");
    for (const Dated& d : nodes)
        Date(c, Node(c, d.text, d.at.x(), d.at.y(), 1800, 600), d.day);
    UpdateTimeLineNodes(c, true);
}

QImage Picture(const CanvasModel& c, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    CanvasIndex index(c);
    CanvasRenderer(c, index).paint(p, CanvasMapping::atZoom(QPointF(0, 0), 100, 100), QRectF(QPointF(0, 0), size),
                                   RenderOptions());
    return image;
}

// The colour at a point of the diagram (twips).
QColor At(const QImage& image, const QPointF& twips) { return image.pixelColor((twips / 15).toPoint()); }
}

class TestTimelinePicture : public QObject {
    Q_OBJECT
private slots:
    void rowAndColumn()
    {
        HeadlessWindow row;
        row.canvasSize = QSizeF(16200, 5400);
        CanvasModel& r = *row.canvases[0];
        Build(r, 4,
              {{"Kick-off", "06 January 2004", {300, 600}},
               {"Design review", "20 February 2004", {3600, 600}},
               {"Beta", "12 April 2004", {8200, 3900}},
               {"Launch", "28 May 2004", {12000, 600}},
               {"Retrospective", "03 May 2004", {11000, 3900}}});

        HeadlessWindow column;
        column.canvasSize = QSizeF(16200, 5400);
        CanvasModel& c = *column.canvases[0];
        Build(c, 0,
              {{"Kick-off", "06 January 2004", {5500, 0}},
               {"Design review", "20 February 2004", {5500, 1000}},
               {"Beta", "12 April 2004", {5500, 2100}},
               {"Launch", "28 May 2004", {5500, 3200}}});

        const QSize size(1080, 360);
        QImage rowPicture = Picture(r, size), columnPicture = Picture(c, size);
        QImage both(size.width(), size.height() * 2 + 10, QImage::Format_ARGB32_Premultiplied);
        both.fill(QColor(120, 120, 120));
        {
            QPainter p(&both);
            p.drawImage(0, 0, rowPicture);
            p.drawImage(0, size.height() + 10, columnPicture);
        }
        const QString path = QStringLiteral(QM_TEST_BINARY_DIR "/timeline.png");
        QVERIFY(both.save(path));
        qInfo("Wrote %s", qPrintable(path));

        // Each month's middle shows the month fill: along the centred row, and down the left column.
        const QColor fill = ToQColor(LocateTimeLineTemplateNode(r, false)->FillColor());
        const double w = LocateTimeLineTemplateNode(r, false)->Width();
        const double h = LocateTimeLineTemplateNode(r, false)->Height();
        for (int m = 0; m < 5; ++m) {
            QCOMPARE(At(rowPicture, QPointF(m * w + w / 4, 2700 - h / 2 + 60)), fill);
            QCOMPARE(At(columnPicture, QPointF(w / 4, m * h + 60)), fill);
        }
    }
};

QM_TEST_MAIN(TestTimelinePicture)
#include "test_timelinepicture.moc"
