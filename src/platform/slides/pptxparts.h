#pragma once
// The XML parts of a presentation package that do not depend on its slides, and the pieces of
// DrawingML that the master, the layouts and the slides share.
#include "XmlPart.h"

#include <QDateTime>
#include <QList>
#include <QRectF>

namespace slides::pptx {

// Namespaces and relationship types.
extern const QString NsA, NsR, NsP;
QString RelType(const char* name); // an officeDocument relationship type by its last word

// A length in points as whole EMU.
QString Emu(double points);

struct Relationship {
    QString Id;
    QString Type;
    QString Target;
};
QByteArray Relationships(const QList<Relationship>& relationships);

// The opening of a shape tree (its group properties); the caller closes p:spTree.
void OpenShapeTree(XmlPart& xml);
// A placeholder shape: its type ("title", "body") or none, its idx (-1: none), a box (an empty
// box inherits the layout's), its text (one paragraph; empty: none) and where the text sits
// ("ctr", "t"; empty: inherited).
struct Placeholder {
    int Id;
    QString Name;
    QString Type;
    int Idx = -1;
    QRectF Box;
    QString Text;
    QString Anchor;
};
void WritePlaceholder(XmlPart& xml, const Placeholder& placeholder);

// Fixed parts. The master names its layouts by relationship ids rId1.. and its theme after them.
QByteArray Theme();
QByteArray SlideMaster(int layoutCount);
QByteArray TitleLayout();
QByteArray BlankLayout();
QByteArray PresentationProperties();
QByteArray ViewProperties();
QByteArray TableStyles();
QByteArray CoreProperties(const QDateTime& when);
QByteArray AppProperties(int slideCount);

}
