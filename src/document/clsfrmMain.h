#pragma once
// The document state of one main window: the map file's path, the unsaved-changes flag, and the
// group, level, hyperlink and attachment collections.
#include "cAttachments.h"
#include "cGroups.h"
#include "cHyperlinks.h"
#include "cLevels.h"

#include <QString>

class clsfrmMain {
public:
    // Starts untitled and unchanged, with the default groups and levels of the blank map and no
    // hyperlinks or attachments; raises when the blank map cannot be read.
    clsfrmMain() : clsfrmMain(true) {}
    // The same, or with no groups and levels at all: reads nothing.
    explicit clsfrmMain(bool withDefaults) : levels_(withDefaults), groups_(withDefaults) {}

    // The map file's full path; the empty text while the map is untitled.
    QString Database() const { return database_; }
    // Stores the path in its full form.
    void setDatabase(const QString& path);
    // The caption of the window that shows the map: the title, " - " and the map file's name with
    // its extension; "Untitled - " and the title while the map is untitled.
    QString WindowCaption() const;

    // True while the map has changes not yet saved.
    bool Dirty = false;

    // Made with the document state, never replaced, only emptied and refilled.
    cLevels& Levels() { return levels_; }
    cGroups& Groups() { return groups_; }
    cAttachments& Attachments() { return attachments_; }
    cHyperlinks& Hyperlinks() { return hyperlinks_; }

private:
    QString database_;
    // Made in this order.
    cLevels levels_;
    cGroups groups_;
    cAttachments attachments_;
    cHyperlinks hyperlinks_;
};
