// The keyboard in the font combos' text fields: cut, copy and paste act on the field, while
// undo and select all stay the window's commands (the canvas's Undo and Select All), as they are
// everywhere else in the window.
#include "frmMain.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
class WindowKeysFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::SelectAll)) {
                // Not taken by the field: the window menu's shortcut runs.
                event->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};
}

void frmMain::RouteComboShortcuts()
{
    auto* filter = new WindowKeysFilter(this);
    // The combo hands its keys to its field directly, past the field's filters: both are watched.
    for (QComboBox* combo : {cboFont, cboFontSize}) {
        combo->installEventFilter(filter);
        if (combo->lineEdit())
            combo->lineEdit()->installEventFilter(filter);
    }
}
