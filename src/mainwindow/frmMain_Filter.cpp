// The main window's group and level filter: two drop-down check lists. A click on a row ticks
// it (the list stays open), and the filter runs over every slice when a list closes.
#include "frmMain.h"

#include "AppError.h"
#include "CheckListCombo.h"
#include "Handler.h"
#include "WaitCursor.h"
#include "canvasops.h"
#include "clsfrmMain.h"
#include "filter.h"

#include <QStandardItemModel>

namespace {
// Passed to RunHandler with each handler's name, so every filter handler reports under the same
// owner.
const QString Owner = QStringLiteral("frmMain");
}

// Each signal's handler runs inside RunHandler with its own name. Calling this a second time would
// connect every signal again, and each handler would then run twice per click or close.
void frmMain::ConnectFilter()
{
    connect(ssDBGroups, &CheckListCombo::Click, this,
            [this](int row) { RunHandler(Owner, QStringLiteral("ssDBGroups_Click"), [&] { ssDBGroups_Click(row); }); });
    connect(ssDBLevels, &CheckListCombo::Click, this,
            [this](int row) { RunHandler(Owner, QStringLiteral("ssDBLevels_Click"), [&] { ssDBLevels_Click(row); }); });
    connect(ssDBGroups, &CheckListCombo::CloseUp, this,
            [this] { RunHandler(Owner, QStringLiteral("ssDBGroups_CloseUp"), [&] { ssDBGroups_CloseUp(); }); });
    connect(ssDBLevels, &CheckListCombo::CloseUp, this,
            [this] { RunHandler(Owner, QStringLiteral("ssDBLevels_CloseUp"), [&] { ssDBLevels_CloseUp(); }); });
}

void frmMain::LoadCombos()
{
    // The groups list is filled before the levels list, both inside one PassUp named LoadCombos.
    PassUp("LoadCombos", [&] {
        LoadGroupCombo();
        LoadLevelCombo();
    });
}

void frmMain::LoadGroupCombo()
{
    // LoadCombo works from the list's rows and the settings' groups, and its result becomes the
    // text the closed list shows.
    PassUp("LoadGroupCombo", [&] { ssDBGroups->setText(LoadCombo(ssDBGroups->rows(), clsSettings().Groups())); });
}

void frmMain::LoadLevelCombo()
{
    PassUp("LoadLevelCombo", [&] { ssDBLevels->setText(LoadCombo(ssDBLevels->rows(), clsSettings().Levels())); });
}

void frmMain::ssDBGroups_Click(int row)
{
    // ClickRow gets the rows, the clicked row and the settings' groups, and returns the list's new
    // text. The filter does not run here; it waits for CloseUp.
    ssDBGroups->setText(ClickRow(ssDBGroups->rows(), row, clsSettings().Groups()));
}

void frmMain::ssDBLevels_Click(int row)
{
    ssDBLevels->setText(ClickRow(ssDBLevels->rows(), row, clsSettings().Levels()));
}

void frmMain::ssDBGroups_CloseUp()
{
    // The wait cursor stays up until ApplyFilter returns, because the filter covers every slice.
    WaitCursor wait;
    ApplyFilter(*this);
}

// Closing either list runs the same filter, so groups and levels are always applied together.
void frmMain::ssDBLevels_CloseUp() { ssDBGroups_CloseUp(); }

void frmMain::DoFixColors()
{
    PassUp("DoFixColors", [&] {
        // With no current canvas nothing is recoloured; otherwise the canvas takes its colours
        // from the settings' levels.
        if (CanvasModel* canvas = CurrentCanvas())
            FixLevelColors(*canvas, clsSettings().Levels());
    });
}
