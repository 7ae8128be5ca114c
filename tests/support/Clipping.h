#pragma once
// Whether a shown window's captions fit their controls: labels, check boxes and drop-down lists
// as wide as they ask to be, push buttons at least as wide as their text.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

// The captions of the visible controls under root that do not fit; empty when all do.
inline QStringList ClippedCaptions(QWidget* root)
{
    QStringList clipped;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        const QString text = w->property("text").toString().remove(QLatin1Char('&'));
        int needed = -1;
        if (qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QComboBox*>(w))
            needed = w->sizeHint().width();
        else if (qobject_cast<QPushButton*>(w))
            needed = w->fontMetrics().horizontalAdvance(text) + 8;
        if (needed >= 0 && (w->width() < needed || w->height() < w->minimumSizeHint().height()))
            clipped << (text.isEmpty() ? w->metaObject()->className() : text);
    }
    return clipped;
}
