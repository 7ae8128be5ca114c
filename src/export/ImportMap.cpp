/*
 * Imports an exchange file onto a canvas. The path overload reads and checks the file first and
 * clears the status line if that fails, so nothing is changed before the file is known to be good.
 * BuildChecked then opens one undo group. Inside it the canvas is optionally cleared, BuildRecords
 * creates a node or link for each record, and the timeline is arranged. If any step throws, the
 * group is rolled back. The progress reset and the dirty flag follow only after the group has
 * closed without error.
 */
#include "ImportMap.h"

#include "AppError.h"
#include "CanvasModel.h"
#include "DocumentWindow.h"
#include "arrange.h"
#include "canvasops.h"
#include "clsfrmMain.h"
#include "keys.h"
#include "tags.h"
#include "undo.h"

namespace {

// Precondition: each link's origin and destination are positions of node records earlier in the
// file, since built holds nullptr at every other position.
void BuildRecords(CanvasModel& canvas, DocumentWindow& window, const ExchangeFile& file)
{
    clsfrmMain& doc = window.clsSettings();
    const size_t count = file.records.size();
    // The nodes built, by record position: the links find their ends here.
    std::vector<CanvasNode*> built(count, nullptr);
    int shown = -1;
    for (size_t i = 0; i < count; ++i) {
        // As a walk over a table reports it: 100 at the last record.
        const int percent = int((i + 1) * 100 / count);
        if (percent != shown)
            window.setProgress(shown = percent);
        if (const auto* n = std::get_if<ExchangeNode>(&file.records[i])) {
            CanvasNode* node = canvas.Nodes().Add(n->left, n->top, n->width, n->height);
            built[i] = node;
            node->setDescription(n->description);
            // A fresh key, so imported nodes cannot clash with keys already on the canvas, even
            // when the same file is imported twice.
            node->setKey(GetGUID());
            node->setShape(n->shape);
            node->setFillColor(n->fillColor);
            node->setBorderColor(n->borderColor);
            node->setForeColor(n->foreColor);
            node->setPicturePos(n->picturePos);
            node->setDrawStyle(n->drawStyle);
            node->setDrawWidth(n->drawWidth);
            node->setShadow(n->shadow);
            node->setShapeOrientation(n->shapeOrientation);
            node->setxTextMargin(n->xTextMargin);
            node->setyTextMargin(n->yTextMargin);
            node->setHidden(n->hidden);
            node->setSelectable(n->selectable);
            node->setMarked(n->marked);
            // Group and level travel by name: the file's keys meant something only where it was made.
            QString tag = n->tag;
            SetTag(tag, QStringLiteral("GROUP"), doc.Groups().KeyForGroupName(n->group));
            SetTag(tag, QStringLiteral("LEVEL"), doc.Levels().KeyForLevelName(n->level));
            node->setTag(tag);
        } else {
            const auto& l = std::get<ExchangeLink>(file.records[i]);
            CanvasLink* link = built[l.origin]->OutLinks().Add(built[l.destination]);
            // Links get no key; their ends are the nodes just built.
            link->setKey(QString());
            link->setArrowDest(l.arrowDest);
            link->setArrowMiddle(l.arrowMiddle);
            link->setArrowSource(l.arrowSource);
            link->setForeColor(l.foreColor);
            link->setLineColor(l.lineColor);
            link->setDrawStyle(l.drawStyle);
            link->setDrawWidth(l.drawWidth);
            link->setStyle(l.style);
            link->setJumpStyle(l.jumpStyle);
            link->setArrowSizeDest(l.arrowSizeDest);
            link->setArrowSizeMiddle(l.arrowSizeMiddle);
            link->setArrowSizeSource(l.arrowSizeSource);
            link->setText(l.text);
            link->setHidden(l.hidden);
            link->setOriented(l.oriented);
            link->setMarked(l.marked);
            link->setSelectable(l.selectable);
        }
    }
}

void BuildChecked(CanvasModel& canvas, const ExchangeFile& file, bool replace)
{
    DocumentWindow& window = WindowOf(canvas);
    window.DoStatus(QStringLiteral("Reading input file..."));
    {
        // Opened before the canvas is cleared, so the clearing is part of the same undo step as
        // the import.
        UndoGroup step = BeginAction(canvas);
        try {
            if (replace)
                canvas.Nodes().Clear();
            BuildRecords(canvas, window, file);
            // The arranging runs inside the group, so undoing the import undoes it too.
            ArrangeTimeLineNodes(canvas, -1);
        } catch (...) {
            // Nothing of a failed import stays, and only the import's own changes are taken back.
            step.Rollback();
            window.DoStatus(QString());
            throw;
        }
    }
    // Reached only after a build that did not throw and after the group has closed, so a failed
    // import never sets Dirty.
    window.setProgress(0);
    window.clsSettings().Dirty = true;
    window.DoStatus(QStringLiteral("Finishing..."));
    window.DoStatus(QString());
}

} // namespace

void ImportMap(CanvasModel& canvas, const ExchangeFile& file, bool replace)
{
    PassUp("ImportMap", [&] { BuildChecked(canvas, file, replace); });
}

void ImportMap(CanvasModel& canvas, const QString& path, bool replace)
{
    // WindowOf is wrapped so that a failure to find the window carries "ImportMap" as its source.
    DocumentWindow& window = PassUp("ImportMap", [&]() -> DocumentWindow& { return WindowOf(canvas); });
    window.DoStatus(QStringLiteral("Opening input file..."));
    ExchangeFile file;
    try {
        // If the read fails, the canvas, its undo history and the dirty flag are untouched; only
        // the status line is cleared.
        file = ReadExchangeFile(path);
    } catch (...) {
        window.DoStatus(QString());
        throw;
    }
    // The status moves on to "Reading input file..." when the build starts.
    ImportMap(canvas, file, replace);
}
