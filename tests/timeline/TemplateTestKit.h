#pragma once
// Template fixtures: canvas files, icon files and template databases made on the spot, so that
// every test shows the bytes it starts from.
#include "CanvasModel.h"
#include "TimelineTestKit.h"
#include "dao.h"
#include "templatefiles.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>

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

}
