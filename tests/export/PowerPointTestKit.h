#pragma once
// What the presentation export tests share: a window of three captioned slices, the options
// dialog run modally with chosen options, and where a slide's picture lies.
#include "CanvasModel.h"
#include "CanvasNode.h"
#include "HeadlessWindow.h"
#include "ModalDriver.h"
#include "frmPowerPoint.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRectF>
#include <QTest>
#include <QXmlStreamReader>

// Slices of different shapes: a wide one, a tall one and one of two linked nodes. The third
// caption is outside text that XML must escape.
inline void FillThreeSlices(HeadlessWindow& w, const QStringList& captions)
{
    CanvasModel* wide = w.AddFlow1(0);
    CanvasNode* banner = wide->Nodes().Add(600, 600, 6000, 1500);
    banner->setFillColor(0x00FFFF); // yellow
    banner->setDescription(QStringLiteral("Wide"));
    CanvasNode* tall = w.AddCanvas()->Nodes().Add(300, 300, 1200, 7000);
    tall->setFillColor(0xFF8000);
    CanvasModel* pair = w.AddCanvas();
    CanvasNode* a = pair->Nodes().Add(0, 0, 1500, 900);
    CanvasNode* b = pair->Nodes().Add(4000, 2000, 1500, 900);
    a->setDescription(QStringLiteral("From"));
    b->setDescription(QStringLiteral("To"));
    a->OutLinks().Add(b);
    w.tabs.captions = captions;
    for (CanvasModel* canvas : w.canvases)
        canvas->ClearUndo();
}

// Shows the options dialog modally for the window and file, sets the two boxes and presses OK;
// returns the dialog's result.
inline int RunPowerPointDialog(HeadlessWindow& w, const QString& file, bool all, bool title)
{
    frmPowerPoint dialog;
    dialog.frmForm = &w;
    dialog.Filename = file;
    ModalDriver driver([&](QWidget*) {
        dialog.chkAll->setChecked(all);
        dialog.chkTitle->setChecked(title);
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    });
    const int result = dialog.exec();
    return driver.ran() && !driver.timedOut() ? result : -1;
}

// The box of the slide's first picture, in EMU; null when the slide has none.
inline QRect SlidePictureBox(const QByteArray& slideXml)
{
    QXmlStreamReader xml(slideXml);
    bool inPicture = false;
    QPoint at;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.qualifiedName() == QLatin1String("p:pic"))
            inPicture = true;
        else if (inPicture && xml.qualifiedName() == QLatin1String("a:off"))
            at = QPoint(xml.attributes().value(QLatin1String("x")).toInt(), xml.attributes().value(QLatin1String("y")).toInt());
        else if (inPicture && xml.qualifiedName() == QLatin1String("a:ext"))
            return {at, QSize(xml.attributes().value(QLatin1String("cx")).toInt(), xml.attributes().value(QLatin1String("cy")).toInt())};
    }
    return {};
}
