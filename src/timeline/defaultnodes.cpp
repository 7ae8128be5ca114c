/*
 * Sets up a canvas from the default node files in the application folder. LoadDefaults loads the
 * timeline default file and then the default node file, copies the default node's look into the
 * canvas's new-node look through ApplyDefaults only when the second file loaded, and then sets the
 * grid look.
 */
#include "defaultnodes.h"

#include "AppError.h"
#include "AppFolder.h"
#include "CanvasModel.h"
#include "Ui.h"
#include "files.h"
#include "timelinenodes.h"

#include <QDir>
#include <QSet>

namespace {
constexpr int GridStyle = 2;
constexpr OleColor GridColour = 0xE0E0E0;

// Loads one default node file; false when there is none or it cannot be read. A damaged file is
// told to the user the first time only: every map's every slice would otherwise ask again.
bool LoadDefaultFile(CanvasModel& canvas, const QString& name)
{
    const QString path = AppFile(name);
    if (!FileExists(path))
        return false;
    // Only AppError is caught here; any other exception thrown by the load passes up to the
    // caller.
    try {
        canvas.LoadFile(path);
        return true;
    } catch (const AppError& e) {
        // Static, so the set of paths already reported lasts for the whole process across all
        // canvases.
        static QSet<QString> reported;
        if (!reported.contains(path)) {
            reported.insert(path);
            Ui::get().MsgBox(QStringLiteral("The default node file %1 cannot be read, so new nodes take the built-in "
                                            "look.\r\n\r\n%2")
                                 .arg(QDir::toNativeSeparators(path), e.Description),
                             MsgBoxStyle::Exclamation);
        }
        return false;
    }
}
}

void LoadDefaults(CanvasModel& canvas)
{
    PassUp("LoadDefaults", [&] {
        // Its result is not used: the timeline default node only needs to be on the canvas.
        LoadDefaultFile(canvas, QStringLiteral("Template.tnd"));
        if (LoadDefaultFile(canvas, QStringLiteral("Template.nd")))
            ApplyDefaults(canvas);
        // Set after both loads, so the grid look is the same whatever the files held.
        canvas.setStyleOption(GridStyle);
        canvas.setColorOption(GridColour);
    });
}

void ApplyDefaults(CanvasModel& canvas)
{
    PassUp("ApplyDefaults", [&] {
        // With false the lookup can return no node; then the canvas keeps its current defaults.
        const CanvasNode* node = LocateTemplateNode(canvas, false);
        if (!node)
            return;
        canvas.setDefaultShape(node->Shape());
        canvas.setDefaultShapeOrientation(node->ShapeOrientation());
        canvas.setDefaultShadow(node->Shadow());
        canvas.setDefaultDrawStyle(node->DrawStyle());
        canvas.setDefaultBorderColor(node->BorderColor());
        canvas.setDefaultFillColor(node->FillColor());
        canvas.setDefaultFont(node->Font());
        canvas.setDefaultForeColor(node->ForeColor());
        canvas.setDefaultAlignment(node->Alignment());
        canvas.setDefaultAutoSize(node->AutoSize());
        canvas.setDefaultDrawWidth(node->DrawWidth());
        canvas.setDefaultPicturePos(node->PicturePos());
    });
}
