#pragma once
// The level list editor: the document's levels, their names, which are Selected and their
// colours. A level added here is given its colour as soon as it is named. The timeline setup
// dialog also loads it unseen to write the default levels with Default, which then asks nothing.
#include "frmListEditor.h"

class cLevels;

class frmLevels : public frmListEditor {
    Q_OBJECT
public:
    explicit frmLevels(QWidget* parent = nullptr);

    // Set before loading; OK writes into it.
    ::cLevels* cLevels = nullptr;

    QPushButton* cmdColor = nullptr;
    // The colour dialog for the selected row.
    void cmdColor_Click();

protected:
    QList<Row> memberRows() const override;
    void storeRows() override;
    QVariantList values(const Row& row) const override;
    bool asksBeforeDefault() const override { return isVisible(); }
    void afterLabelEdit(int row, const QString& before, bool& Cancel, QString& NewString) override;
};
