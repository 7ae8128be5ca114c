#pragma once
// The group list editor: the document's groups, their names and which are Selected. A group name
// cannot hold a comma (a node lists its groups with commas); the user may take the name without.
#include "frmListEditor.h"

class cGroups;

class frmGroups : public frmListEditor {
    Q_OBJECT
public:
    explicit frmGroups(QWidget* parent = nullptr);

    // Set before loading; OK writes into it.
    ::cGroups* cGroups = nullptr;

protected:
    QList<Row> memberRows() const override;
    void storeRows() override;
    QVariantList values(const Row& row) const override;
    bool asksBeforeDefault() const override { return true; }
    void afterLabelEdit(int row, const QString& before, bool& Cancel, QString& NewString) override;
};
