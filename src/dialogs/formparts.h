#pragma once
// Small pieces the property dialogs build their forms from: a drop-down list that does not take
// typed text, a caption that is the buddy label of its control (its mnemonic moves the focus
// there), and a colour swatch with its "..." button.
#include <QComboBox>
#include <QLabel>
#include <QString>

inline QComboBox* DropDown(QWidget* parent, const char* name)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(false);
    list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return list;
}

inline QLabel* BuddyCaption(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

class ColorSwatch;
struct Font;
class QWidget;

// The font dialog on a text's font and colour together: the font chosen replaces font (a cancel
// gives it back unchanged) and the swatch takes the colour the dialog leaves.
void ChooseFontAndColor(QWidget* owner, Font& font, ColorSwatch* foreColor);
