#pragma once
// Template fixtures: canvas files, icon files and template databases made on the spot, so that
// every test shows the bytes it starts from.
#include "CanvasModel.h"
#include "TimelineTestKit.h"
#include "ModalDriver.h"
#include "RegistryHive.h"
#include "cRegistry.h"
#include "dao.h"
#include "templatefiles.h"
#include "vocabulary.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPushButton>

namespace kit {

inline QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A canvas file with one node of the text.
inline void CanvasFile(const QString& path, const QString& text)
{
    CanvasModel c;
    Node(c, text, 300, 300);
    c.SaveFile(path);
}

// An icon file of one colour.
inline void IconFile(const QString& path, QColor colour)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(colour);
    QImageWriter writer(path, "ico");
    QVERIFY2(writer.write(image), qPrintable(writer.errorString()));
}

// A template database holding a canvas of the text and an icon of the colour.
inline void TemplateDB(const QString& path, const QString& text, QColor colour = Qt::red)
{
    const QString canvas = path + QStringLiteral(".canvas");
    const QString icon = path + QStringLiteral(".ico");
    CanvasFile(canvas, text);
    IconFile(icon, colour);
    CreateTemplate(canvas, icon, path);
    QFile::remove(canvas);
    QFile::remove(icon);
}

// The texts of a canvas file's nodes.
inline QStringList NodeTexts(const QString& canvasFile)
{
    CanvasModel c;
    c.LoadFile(canvasFile);
    QStringList texts;
    for (CanvasNode* n : c.Nodes())
        texts << n->Description();
    return texts;
}

// The registry value that remembers the templates bar's answer.
inline cRegistry RBBar()
{
    cRegistry reg;
    reg.ClassKey = HKEY_CURRENT_USER;
    reg.SectionKey = QStringLiteral("SOFTWARE\\") + sTitle;
    reg.ValueKey = QStringLiteral("RB_Bar");
    reg.ValueType = REG_DWORD;
    reg.Default = -1;
    return reg;
}

// Stores RB_Bar: "missing" (the per-user registry emptied), a number, or "text" (a value of
// another type).
inline void Store(const QString& value)
{
    QFile::remove(registry::RegistryHive::CurrentUser().fileName());
    if (value == QLatin1String("missing"))
        return;
    cRegistry reg = RBBar();
    if (value == QLatin1String("text"))
        reg.ValueType = REG_SZ;
    reg.setValue(value == QLatin1String("text") ? QVariant(QStringLiteral("2")) : QVariant(value.toInt()));
}

inline int Stored() { return RBBar().Value().toInt(); }

// Answers the question: "New", "Update", "Cancel" or "close" (the close box), ticking "Don't
// Show me again" first when tick is set; "" expects no question.
struct Answer {
    explicit Answer(const QString& button, bool tick = false)
        : driver([=](QWidget* w) {
              if (button.isEmpty())
                  return;
              w->findChild<QCheckBox*>(QStringLiteral("chkRemember"))->setChecked(tick);
              if (button == QLatin1String("close"))
                  w->close();
              else
                  w->findChild<QPushButton*>(QStringLiteral("cmd") + button)->click();
          })
    {
    }
    ModalDriver driver;
};

// The widget that Tab moves to from w.
inline QWidget* NextTabStop(QWidget* w)
{
    QWidget* next = w->nextInFocusChain();
    while (next != w && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

// The words of the settings file that templates use.
inline void TemplateWords()
{
    sTitle = QStringLiteral("Quillmere");
    sSliceWord = QStringLiteral("Slice");
    sTemplateExt = QStringLiteral("qmt");
}

// The texts of the canvas's visible nodes, sorted.
inline QStringList VisibleTexts(CanvasModel& c)
{
    QStringList texts;
    for (CanvasNode* n : c.Nodes())
        if (!n->Hidden())
            texts << n->Description();
    texts.sort();
    return texts;
}

// The canvas's "DIAGRAM" markers.
inline QList<CanvasNode*> DiagramMarkers(CanvasModel& c)
{
    QList<CanvasNode*> markers;
    for (CanvasNode* n : c.Nodes())
        if (GetTag(*n, Timeline::TheDate) == Timeline::DiagramText)
            markers << n;
    return markers;
}

}
