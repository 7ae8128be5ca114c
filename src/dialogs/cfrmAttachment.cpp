/*
 * Runs frmAttachment modally on this object, which OK fills in.
 */
#include "cfrmAttachment.h"

#include "frmAttachment.h"

void cfrmAttachment::ShowDialog(QWidget* owner)
{
    frmAttachment dlg(owner);
    dlg.cData = this;
    dlg.exec();
}
