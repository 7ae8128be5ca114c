/*
 * Reports the focused widget and its Qt class name, empty for none.
 */
#include "focus.h"

#include <QApplication>
#include <QWidget>

QWidget* GetEditFocus() { return QApplication::focusWidget(); }

QString GetClass(const QWidget* widget)
{
    return widget ? QString::fromLatin1(widget->metaObject()->className()) : QString();
}
