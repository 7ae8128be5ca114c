#pragma once
// What frmGroups and frmLevels share: the document's groups or levels as a list of names with
// check boxes (the Selected mark), renamed in place, added and deleted, written back into the
// collection by OK and into the blank map's table by Default. Nothing reaches the collection
// before OK; Default writes the rows on screen, whole or not at all, and touches no document.
//
// Use: set the collection, then exec(); Accepted means OK wrote the list back (the opener marks
// the map changed). Form_Load may also be called without showing, to press buttons by code.
#include "AppError.h"
#include "OleColor.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QGroupBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

class frmListEditor : public QDialog {
    Q_OBJECT
public:
    ~frmListEditor() override;

    // One row of the list.
    struct Row {
        QString Key; // the member's key; "" for a row added here
        QString Text;
        bool Ticked = false;
        OleColor Color = 0;
    };

    // Fills the list from the collection, once; showing the dialog loads it when no one has.
    void Form_Load();
    bool loaded() const { return m_loaded; }

    void cmdNew_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdDefault_Click();

    // Run when an in-place edit of a row's name is committed, before the row takes the text:
    // it may change NewString or set Cancel, which keeps the row's previous name.
    void lvwColor_AfterLabelEdit(int row, bool& Cancel, QString& NewString);

    // The rows in list order.
    QList<Row> Rows() const;
    int rowCount() const;
    OleColor RowColor(int row) const;
    void setRowColor(int row, OleColor color);

    QTreeWidget* lvwColor = nullptr;
    QGroupBox* fraList = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdDefault = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    struct Design {
        QString formName;  // "frmGroups": names the error boxes
        QString caption;   // "Groups"
        QString frame;     // "&Groups"
        QString column;    // "Group"
        QString table;     // the blank map's table that Default rewrites
        QStringList columns; // its columns, in the order values() gives them
        bool colours;      // rows carry a colour swatch
    };
    frmListEditor(const Design& design, QWidget* parent);

    // The members of the collection as rows, in collection order.
    virtual QList<Row> memberRows() const = 0;
    // Writes the rows back into the collection (see StoreRows).
    virtual void storeRows() = 0;
    // The values of one row for the table's columns.
    virtual QVariantList values(const Row& row) const = 0;
    // Whether Default asks before it writes.
    virtual bool asksBeforeDefault() const = 0;
    // The hook's own part, after the shared one.
    virtual void afterLabelEdit(int row, const QString& before, bool& Cancel, QString& NewString) = 0;

    // Keyed rows update their members, rows without a key become new members at the end (make),
    // each member takes its row (set); then the members whose rows were deleted go.
    template <class Members, class Make, class Set>
    void StoreRows(Members& members, Make make, Set set) const
    {
        for (const Row& row : Rows()) {
            auto member = row.Key.isEmpty() ? nullptr : members.Item(row.Key);
            if (!member)
                member = make(row);
            set(*member, row);
        }
        for (const QString& key : m_deletedKeys)
            if (members.Item(key))
                members.Remove(key);
    }

    // The collection the caller set; raises 91 when none was.
    template <class T>
    static T& Input(T* collection)
    {
        if (!collection)
            Raise(ErrNo::ObjectNotSet, QStringLiteral("Object variable not set"));
        return *collection;
    }

    // Adds a button below the others on the right (frmLevels' Colour).
    QPushButton* addSideButton(const QString& caption, QPushButton* before);
    // Runs a handler body, reporting an error in the dialog's error box.
    template <class F>
    bool handle(const char* procedure, F&& body);
    // The row being worked on, or -1.
    int currentRow() const;
    void selectRow(int row);

    void showEvent(QShowEvent* event) override;

private:
    void appendRow(const Row& row);
    void decorate(QTreeWidgetItem* item) const;
    void writeDefaults();

    Design m_design;
    QStringList m_deletedKeys;
    bool m_loaded = false;
    QVBoxLayout* m_sideButtons = nullptr;
};

// Defined here for the dialogs' own handlers.
#include "Handler.h"

template <class F>
bool frmListEditor::handle(const char* procedure, F&& body)
{
    return RunHandler(m_design.formName, QString::fromLatin1(procedure), std::forward<F>(body));
}
