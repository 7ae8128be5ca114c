#pragma once
// Which widget has the keyboard focus and what kind it is, so that clipboard commands can go
// to a focused text field instead of the canvas.
#include <QString>

class QWidget;

// The widget with the keyboard focus, or null.
QWidget* GetEditFocus();
// The widget's class name ("QLineEdit", "QTabBar"...); "" for null, which matches no class.
QString GetClass(const QWidget* widget);
