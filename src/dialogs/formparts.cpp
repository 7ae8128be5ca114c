/*
 * Builds shared dialog pieces: a chooser for font and colour together, the list editor's layout,
 * and a tab chain that follows a given order.
 */
#include "formparts.h"

#include "ColorSwatch.h"
#include "Font.h"
#include "commondialogs.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

void ChooseFontAndColor(QWidget* owner, Font& font, ColorSwatch* foreColor)
{
    // The colour reaches the font dialog through a local variable; the swatch takes it back even
    // on a cancel, with whatever value the dialog left.
    OleColor color = foreColor->BackColor();
    if (const std::optional<Font> chosen = ShowFontDialog(owner, font, color))
        font = *chosen;
    foreColor->setBackColor(color);
}

void ListEditorLayout(QDialog* dialog, QWidget* list, QLayout* sideButtons, QPushButton*& ok, QPushButton*& cancel)
{
    MakeOkCancel(dialog, ok, cancel);

    auto* top = new QHBoxLayout;
    top->addWidget(list, 1);
    top->addLayout(sideButtons);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);

    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
}

void ChainTabOrder(const QList<QWidget*>& widgets)
{
    // Starts at the second widget, so a list of zero or one widgets sets no order.
    for (qsizetype i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}
