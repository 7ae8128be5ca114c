/*
 * Shows frmExport modally over this object and returns once it closes.
 */
#include "clsExport.h"

#include "frmExport.h"

void clsExport::ShowDialog()
{
    frmExport dialog(*this);
    dialog.exec();
}
