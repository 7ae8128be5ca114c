#pragma once
// The question asked before a template is applied: into the current slice (Update) or into a
// new one (New). The answer can be remembered per user in the registry value RB_Bar (-1 or
// missing: ask; 1: Update; 2: New); a stored answer is used without asking.
#include <QtGlobal>

class QWidget;

class clsRB {
public:
    // Answer codes.
    static constexpr qint32 Cancel = 0;
    static constexpr qint32 Update = 1;
    static constexpr qint32 New = 2;

    // The remembered answer, or, when there is none, the user's answer to frmRB (shown over
    // owner; with bDefault, "Don't Show me again" starts ticked), stored when the user asked for
    // that. Registry failures pass to the caller.
    qint32 DisplayPrompt(bool bDefault = false, QWidget* owner = nullptr);
    // Switches the question back on.
    void ResetPrompt();
    // True while no answer is remembered (a value of another type counts as none).
    bool GetDisplayPrompt();

    bool SaveValue() const { return m_saveValue; }
    void setSaveValue(bool on) { m_saveValue = on; }
    qint32 Choice() const { return m_choice; }
    void setChoice(qint32 choice) { m_choice = choice; }

private:
    qint32 m_choice = Cancel;
    bool m_saveValue = false;
};
