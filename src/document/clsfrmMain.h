#pragma once
// The document state of one main window: the map file's path, the unsaved-changes flag, and the
// group, level, hyperlink and attachment collections.
#include "cAttachments.h"
#include "cGroups.h"
#include "cHyperlinks.h"
#include "cLevels.h"

#include <QString>
#include <QStringList>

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

    // The file the map was read from with damaged attachments left out, and the names of those
    // attachments: replacing that file with the map loses them. Empty when nothing was left out.
    QString PartlyReadFrom;
    QStringList LeftOut;
    // True when path names the file the map was read from with attachments left out (compared in
    // full form, links followed).
    bool LeftOutOf(const QString& path) const;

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
