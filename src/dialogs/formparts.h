#pragma once
// Small pieces the dialogs build their forms from: a drop-down list that does not take typed
// text, a caption that is the buddy label of its control (its mnemonic moves the focus there),
// the OK and Cancel buttons, and a colour swatch with its "..." button.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QList>
#include <QLabel>
#include <QPushButton>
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

// A dialog's OK and Cancel buttons, named "cmdOK" and "cmdCancel", OK the default. The rule of
// every dialog: Enter presses the button that has the focus, else the default one, so no button
// of a dialog turns its auto-default off.
inline void MakeOkCancel(QWidget* parent, QPushButton*& ok, QPushButton*& cancel,
                         const QString& okCaption = QStringLiteral("&OK"))
{
    ok = new QPushButton(okCaption, parent);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("&Cancel"), parent);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
}

// The OK and Cancel buttons in a button box that accepts and rejects through them.
inline QDialogButtonBox* OkCancelButtons(QWidget* parent, QPushButton*& ok, QPushButton*& cancel,
                                         const QString& okCaption = QStringLiteral("&OK"),
                                         Qt::Orientation orientation = Qt::Horizontal)
{
    MakeOkCancel(parent, ok, cancel, okCaption);
    auto* buttons = new QDialogButtonBox(orientation, parent);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    return buttons;
}

class ColorSwatch;
struct Font;
class QDialog;
class QLayout;
class QWidget;

// The form of a list editor: the list on the left taking the room, its buttons beside it on the
// right, and OK and Cancel (made here) at the bottom right, in a plain row rather than a button
// box, which would put Cancel first on some desktops.
void ListEditorLayout(QDialog* dialog, QWidget* list, QLayout* sideButtons, QPushButton*& ok, QPushButton*& cancel);
// Tab moves through the widgets in the order given.
void ChainTabOrder(const QList<QWidget*>& widgets);

// The font dialog on a text's font and colour together: the font chosen replaces font (a cancel
// gives it back unchanged) and the swatch takes the colour the dialog leaves.
void ChooseFontAndColor(QWidget* owner, Font& font, ColorSwatch* foreColor);
