#include "canvasops.h"

#include "CanvasModel.h"
#include "DocumentWindow.h"
#include "UndoGroup.h"
#include "clsfrmMain.h"
#include "keys.h"
#include "tags.h"

#include <QStringList>

DocumentWindow& WindowOf(CanvasModel& canvas)
{
    for (QObject* o = canvas.parent(); o; o = o->parent())
        if (auto* window = dynamic_cast<DocumentWindow*>(o))
            return *window;
    Raise(ErrNo::ObjectNotSet, QStringLiteral("The canvas has no window"));
}

namespace {
// A new key for a node; its hyperlink record stays with the old key, so it no longer has one.
void NewNodeKey(CanvasNode& node)
{
    node.setKey(GetGUID());
    if (GetTag(node, QStringLiteral("HYPER")) == QLatin1String("Yes"))
        SetTag(node, QStringLiteral("HYPER"), QStringLiteral("No"));
}

// The keys of a GROUP or LEVEL entry that the document knows (exact comparison); when none is
// left, the document's first selected item, or nothing when none is selected.
template <class Collection, class First>
QString KnownKeys(const QString& entry, const Collection& items, First first)
{
    QStringList kept;
    for (const QString& key : entry.split(QLatin1Char(',')))
        for (const auto& item : items)
            if (item->Key == key) {
                kept << key;
                break;
            }
    if (!kept.isEmpty())
        return kept.join(QLatin1Char(','));
    const auto fallback = first();
    return fallback ? fallback->Key : QString();
}

template <class Collection, class First>
void PointInto(CanvasNode& node, const QString& tagKey, const Collection& items, First first)
{
    const QString entry = GetTag(node, tagKey);
    if (entry.isEmpty())
        return;
    const QString known = KnownKeys(entry, items, first);
    if (known != entry)
        SetTag(node, tagKey, known);
}
}

void DoSelectAll(CanvasModel& canvas, bool flag)
{
    PassUp("DoSelectAll", [&] {
        for (CanvasNode* node : canvas.Nodes()) {
            if (node->Hidden() || !node->Selectable())
                continue;
            node->setIsSelected(flag);
            for (CanvasLink* link : node->OutLinks())
                if (!link->Hidden() && link->Selectable())
                    link->setIsSelected(flag);
        }
    });
}

void ChangeGUIDs(CanvasModel& canvas, bool selectedOnly)
{
    PassUp("ChangeGUIDs", [&] {
        // Keys, and the hyperlink claim that goes with one, are the items' identity, not an
        // edit: undo leaves them as they are.
        UndoSuspend identity(canvas);
        for (CanvasNode* node : canvas.Nodes()) {
            if (!selectedOnly || node->IsSelected())
                NewNodeKey(*node);
            for (CanvasLink* link : node->OutLinks())
                if (!selectedOnly || link->IsSelected())
                    link->setKey(GetGUID());
        }
    });
}

void PrepFileForImport(CanvasModel& scratch, const QString& path, CanvasModel& receiving)
{
    PassUp("PrepFileForImport", [&] {
        // The scratch canvas serves every import: it keeps no history.
        UndoSuspend quiet(scratch);
        scratch.ClearUndo();
        scratch.Nodes().Clear();
        scratch.LoadFile(path);
        PrepCanvasForImport(scratch, receiving);
        scratch.SaveFile(path);
    });
}

void PrepCanvasForImport(CanvasModel& canvas, CanvasModel& receiving)
{
    PassUp("PrepCanvasForImport", [&] {
        UndoSuspend quiet(canvas);
        DocumentWindow& window = WindowOf(receiving);
        clsfrmMain& document = window.clsSettings();
        const cGroups& groups = document.Groups();
        const cLevels& levels = document.Levels();
        for (CanvasNode* node : canvas.Nodes()) {
            PointInto(*node, QStringLiteral("GROUP"), groups, [&] { return groups.FirstSelectedGroup(); });
            PointInto(*node, QStringLiteral("LEVEL"), levels, [&] { return levels.FirstSelectedLevel(); });
            NewNodeKey(*node);
            for (CanvasLink* link : node->OutLinks())
                link->setKey(GetGUID());
        }
        window.ShowHideTimelineNodes(&canvas);
    });
}

void FixLevelColors(CanvasModel& canvas, const cLevels& levels)
{
    for (CanvasNode* node : canvas.Nodes()) {
        const QString key = GetTag(*node, QStringLiteral("LEVEL"));
        if (key.isEmpty())
            continue;
        if (const auto level = levels.Item(key))
            node->setFillColor(level->Color);
    }
}
