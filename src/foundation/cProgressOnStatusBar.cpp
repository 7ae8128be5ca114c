/*
 * Finds a status-bar panel by objectName among the bar's direct children only, and puts a progress
 * bar into the "PROGRESS" panel through a horizontal layout, so that the bar follows the panel's
 * size.
 */
#include "cProgressOnStatusBar.h"

#include "AppError.h"
#include "Units.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QStatusBar>

namespace {
int Px(double twips) { return int(std::lround(TwipsToPixels(twips))); }
}

QWidget* cProgressOnStatusBar::Panel(QStatusBar* bar, const QString& key)
{
    if (!bar)
        return nullptr;
    return bar->findChild<QWidget*>(key, Qt::FindDirectChildrenOnly);
}

void cProgressOnStatusBar::SetProgressBar(QProgressBar* progress, QStatusBar* bar)
{
    if (!progress || !bar)
        Raise(ErrNo::ObjectNotSet, QStringLiteral("Object variable not set"));
    progress->setTextVisible(false);
    QWidget* panel = Panel(bar, QStringLiteral("PROGRESS"));
    if (!panel) {
        // The geometry is saved and set again so that the bar keeps its coordinates, now read in
        // the status bar; setParent hides a widget, hence show().
        if (progress->parentWidget() != bar) {
            const QRect where = progress->geometry();
            progress->setParent(bar);
            progress->setGeometry(where);
            progress->show();
        }
        return;
    }
    auto* layout = qobject_cast<QHBoxLayout*>(panel->layout());
    // A panel with no layout, or a layout of another kind, gets a fresh horizontal one; the old
    // layout is deleted first because a widget holds only one.
    if (!layout) {
        delete panel->layout();
        layout = new QHBoxLayout(panel);
        layout->setContentsMargins(Px(40), Px(40), Px(30), Px(30));
        layout->setSpacing(0);
    }
    layout->addWidget(progress);
    progress->show();
}
