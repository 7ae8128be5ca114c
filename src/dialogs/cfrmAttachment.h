#pragma once
// The question for one file attachment of a node, asked through frmAttachment: which file, and
// whether the map keeps the file's bytes (embed) or only its path. Created with Cancel true, filled
// by the caller for an edit, shown once, read once: Filename and bEmbed count only when Cancel
// came back false.
#include <QString>

class QWidget;

class cfrmAttachment {
public:
    // Shows the dialog modally for this object and returns when it has closed.
    void ShowDialog(QWidget* owner = nullptr);

    bool Cancel = true;
    bool bEmbed = false;
    // The attachment file's full path; "" when none.
    QString Filename;
};
