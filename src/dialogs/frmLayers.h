#pragma once
// The slice list editor: the map's slices as a list of names that can be added, renamed, deleted
// and moved. It changes no slice itself: OK rewrites the caller's list (first one entry per
// deleted row, then one per remaining row in display order, positions 0, 1, 2, ...), Cancel and
// the close box leave it exactly as handed in. The window that opened it rebuilds its slices.
//
// Use: set cLayers and iSelectedItem, then exec(); or Form_Load() without showing and press the
// buttons from code (the prompts still reach the user).
#include "cSlice.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

class frmLayers : public QDialog {
    Q_OBJECT
public:
    explicit frmLayers(QWidget* parent = nullptr);

    // Set before loading: the slices in tab order, and the position of the current one.
    QList<cSlice>* cLayers = nullptr;
    short iSelectedItem = 0;

    // Fills the list from cLayers and selects row iSelectedItem, once; showing loads it when no
    // one has.
    void Form_Load();

    void cmdNew_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void cmdUp_Click();
    void cmdDown_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    // The list's names in display order, and the keys of the rows deleted so far.
    QStringList RowTexts() const;
    QStringList RowKeys() const;
    const QStringList& lstDels() const { return m_deleted; }

    QLabel* lblLayers = nullptr;
    QListWidget* lvwLayers = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdUp = nullptr;
    QPushButton* cmdDown = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

public slots:
    // The close box and Escape are Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int currentRow() const;
    void selectRow(int row);
    void appendRow(const QString& text, const QString& key);
    // Moves the selected row by step places when it can go there.
    void moveSelected(int step);
    // The name prompt; the empty text when cancelled or left empty.
    QString AskName(const QString& defaultText) const;

    QStringList m_deleted;
    bool m_loaded = false;
};
