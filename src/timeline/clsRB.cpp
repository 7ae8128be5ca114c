/*
 * Asks, or recalls, where a template goes. PromptSetting describes the per-user registry value
 * holding the remembered answer, StoredAnswer reads it, and DisplayPrompt either returns that
 * answer or shows frmRB and stores the answer when the user asked.
 */
#include "clsRB.h"

#include "cRegistry.h"
#include "frmRB.h"
#include "vocabulary.h"

#include <QCheckBox>

namespace {
constexpr qint32 Ask = -1;

cRegistry PromptSetting()
{
    cRegistry reg;
    reg.ClassKey = HKEY_CURRENT_USER;
    reg.SectionKey = QStringLiteral("SOFTWARE\\") + sTitle;
    reg.ValueKey = QStringLiteral("RB_Bar");
    reg.ValueType = REG_DWORD;
    // A missing value reads as -1, which means ask.
    reg.Default = Ask;
    return reg;
}

qint32 StoredAnswer()
{
    cRegistry reg = PromptSetting();
    const QVariant v = reg.Value();
    // A value of another type is no answer: the question is still asked.
    if (reg.ValueType != REG_DWORD && reg.ValueType != REG_DWORD_BIG_ENDIAN)
        return Ask;
    return v.toInt();
}
}

qint32 clsRB::DisplayPrompt(bool bDefault, QWidget* owner)
{
    const qint32 stored = StoredAnswer();
    if (stored != Ask) {
        m_choice = stored;
        return m_choice;
    }
    // The form holds this object through cRB; m_choice and m_saveValue are read once exec has
    // returned.
    frmRB question(owner);
    question.cRB = this;
    question.Form_Load();
    if (bDefault)
        question.chkRemember->setChecked(true);
    question.exec();
    // A cancel is never remembered, so the question stays on after it.
    if (m_choice != Cancel && m_saveValue)
        PromptSetting().setValue(m_choice);
    return m_choice;
}

void clsRB::ResetPrompt() { PromptSetting().setValue(Ask); }

bool clsRB::GetDisplayPrompt() { return StoredAnswer() == Ask; }
