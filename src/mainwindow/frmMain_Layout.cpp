// The Layout and Help menus' commands. A layout of the current slice, kept clear of the strip the
// timeline's arrangement puts the months in, and that arrangement after it are one undo step; the map is marked changed once the layout has moved
// anything. Help opens the application folder's help.pdf; the web site is the settings file's
// address, opened only when it is an http or https address.
#include "menucommands.h"

#include "CanvasModel.h"
#include "Ui.h"
#include "AppFolder.h"
#include "arrange.h"
#include "cOpenFile.h"
#include "clsfrmMain.h"
#include "files.h"
#include "frmMain.h"
#include "frmPics.h"
#include "undo.h"
#include "vocabulary.h"

#include <QUrl>

namespace {
void RunLayout(frmMain& w, const LayoutFlow& flow)
{
    CanvasModel& canvas = CurrentCanvasOf(w);
    UndoGroup step = BeginAction(canvas);
    const int arrangement = SliceArrangement(canvas);
    // The timeline goes back against the window's edge after the layout: the drawing keeps off it.
    flow.LayoutExecute(canvas, TimelineStripOf(canvas, arrangement));
    w.clsSettings().Dirty = true;
    ArrangeTimeLineNodes(canvas, arrangement);
}
}

void LayoutHExecute(frmMain& w) { RunLayout(w, frmPics::Load()->HFlow1); }
void LayoutTreeExecute(frmMain& w) { RunLayout(w, frmPics::Load()->TFlow1); }
void LayoutHOptions(frmMain&) { frmPics::Load()->HFlow1.LayoutOptions(); }
void LayoutTreeOptions(frmMain&) { frmPics::Load()->TFlow1.LayoutOptions(); }

void HelpHelp(frmMain&) { cOpenFile().LaunchFile(AddBackslash(AppPath(), QStringLiteral("/")) + QStringLiteral("help.pdf")); }

void HelpWeb(frmMain&)
{
    const QString address = sWebAddress.trimmed();
    if (address.isEmpty()) {
        Ui::get().MsgBox(QStringLiteral("No web site address is set up for ") + sTitle + QStringLiteral("."),
                         MsgBoxStyle::OKOnly + MsgBoxStyle::Information, sTitle);
        return;
    }
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        Ui::get().MsgBox(QStringLiteral("The web site address '") + address
                             + QStringLiteral("' is not an http or https address, so it is not opened."),
                         MsgBoxStyle::OKOnly + MsgBoxStyle::Exclamation, sTitle);
        return;
    }
    if (!Ui::get().OpenUrl(url))
        Ui::get().MsgBox(QStringLiteral("Cannot open the web site '") + address + QStringLiteral("'."),
                         MsgBoxStyle::OKOnly + MsgBoxStyle::Exclamation, sTitle);
}
