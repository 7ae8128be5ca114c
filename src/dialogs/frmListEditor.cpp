#include "frmListEditor.h"

#include "Ui.h"
#include "appfolderwrites.h"
#include "blankmap.h"
#include "dao.h"
#include "formparts.h"
#include "vocabulary.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int KeyRole = Qt::UserRole + 1;
constexpr int ColorRole = Qt::UserRole + 2;
const QString NewItemText = QStringLiteral("New Item");

// Commits an in-place edit through the dialog's hook, which may change the text or refuse it.
class LabelEditDelegate : public QStyledItemDelegate {
public:
    explicit LabelEditDelegate(frmListEditor* owner) : QStyledItemDelegate(owner), m_owner(owner) {}
    // While the dialog is being destroyed, an editor still open commits nothing.
    void detach() { m_owner = nullptr; }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // A box the hook shows takes the focus from the editor, which commits again: once is enough.
        if (m_busy || !m_owner)
            return;
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line)
            return QStyledItemDelegate::setModelData(editor, model, index);
        QString text = line->text();
        bool cancel = false;
        m_busy = true;
        m_owner->lvwColor_AfterLabelEdit(index.row(), cancel, text);
        m_busy = false;
        if (!cancel)
            model->setData(index, text, Qt::EditRole);
    }

private:
    frmListEditor* m_owner;
    mutable bool m_busy = false;
};

QIcon Swatch(OleColor color)
{
    QPixmap pixmap(20, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(96, 96, 96));
    p.setBrush(ToQColor(color));
    p.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    return QIcon(pixmap);
}
}

frmListEditor::frmListEditor(const Design& design, QWidget* parent) : QDialog(parent), m_design(design)
{
    setWindowTitle(design.caption);
    setObjectName(design.formName);

    fraList = new QGroupBox(design.frame, this);
    lvwColor = new QTreeWidget(fraList);
    lvwColor->setObjectName(QStringLiteral("lvwColor"));
    lvwColor->setColumnCount(1);
    lvwColor->setHeaderLabels({design.column});
    lvwColor->setRootIsDecorated(false);
    lvwColor->setUniformRowHeights(true);
    lvwColor->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwColor->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    lvwColor->setItemDelegate(new LabelEditDelegate(this));
    lvwColor->header()->setStretchLastSection(true);
    auto* frameLayout = new QVBoxLayout(fraList);
    frameLayout->addWidget(lvwColor);

    cmdNew = new QPushButton(QStringLiteral("&New"), this);
    cmdEdit = new QPushButton(QStringLiteral("&Edit"), this);
    cmdDelete = new QPushButton(QStringLiteral("&Delete"), this);
    cmdDefault = new QPushButton(QStringLiteral("&Default"), this);
    m_sideButtons = new QVBoxLayout;
    for (QPushButton* b : {cmdNew, cmdEdit, cmdDelete, cmdDefault})
        m_sideButtons->addWidget(b);
    m_sideButtons->addStretch(1);

    ListEditorLayout(this, fraList, m_sideButtons, cmdOK, cmdCancel);

    connect(cmdNew, &QPushButton::clicked, this, [this] { cmdNew_Click(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { cmdEdit_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdDefault, &QPushButton::clicked, this, [this] { cmdDefault_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    resize(380, 300);
}

frmListEditor::~frmListEditor() { static_cast<LabelEditDelegate*>(lvwColor->itemDelegate())->detach(); }

QPushButton* frmListEditor::addSideButton(const QString& caption, QPushButton* before)
{
    auto* button = new QPushButton(caption, this);
    m_sideButtons->insertWidget(m_sideButtons->indexOf(before), button);
    return button;
}

void frmListEditor::showEvent(QShowEvent* event)
{
    if (!m_loaded)
        Form_Load();
    QDialog::showEvent(event);
    // Tab order follows the layout: the list, the side buttons from the top, then OK and Cancel.
    QList<QWidget*> order{lvwColor};
    for (int i = 0; i < m_sideButtons->count(); ++i)
        if (QWidget* w = m_sideButtons->itemAt(i)->widget())
            order << w;
    ChainTabOrder(order << cmdOK << cmdCancel);
}

void frmListEditor::Form_Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    handle("Form_Load", [&] {
        for (const Row& row : memberRows())
            appendRow(row);
    });
}

void frmListEditor::appendRow(const Row& row)
{
    auto* item = new QTreeWidgetItem(lvwColor, {row.Text});
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, row.Ticked ? Qt::Checked : Qt::Unchecked);
    item->setData(0, ColorRole, qlonglong(row.Color));
    item->setData(0, KeyRole, row.Key);
    decorate(item);
}

// A level's colour shows as a swatch beside its name, which keeps the list's text colour: a
// white or pale level would otherwise be unreadable.
void frmListEditor::decorate(QTreeWidgetItem* item) const
{
    if (m_design.colours)
        item->setIcon(0, Swatch(OleColor(item->data(0, ColorRole).toLongLong())));
}

QList<frmListEditor::Row> frmListEditor::Rows() const
{
    QList<Row> rows;
    for (int i = 0; i < lvwColor->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvwColor->topLevelItem(i);
        rows.append({item->data(0, KeyRole).toString(), item->text(0), item->checkState(0) == Qt::Checked,
                     OleColor(item->data(0, ColorRole).toLongLong())});
    }
    return rows;
}

int frmListEditor::rowCount() const { return lvwColor->topLevelItemCount(); }

OleColor frmListEditor::RowColor(int row) const
{
    const QTreeWidgetItem* item = lvwColor->topLevelItem(row);
    return item ? OleColor(item->data(0, ColorRole).toLongLong()) : 0;
}

void frmListEditor::setRowColor(int row, OleColor color)
{
    if (QTreeWidgetItem* item = lvwColor->topLevelItem(row)) {
        item->setData(0, ColorRole, qlonglong(color));
        decorate(item);
    }
}

int frmListEditor::currentRow() const
{
    QTreeWidgetItem* item = lvwColor->currentItem();
    return item ? lvwColor->indexOfTopLevelItem(item) : -1;
}

void frmListEditor::selectRow(int row)
{
    QTreeWidgetItem* item = lvwColor->topLevelItem(row);
    lvwColor->setCurrentItem(item);
    if (item)
        item->setSelected(true);
}

void frmListEditor::cmdNew_Click()
{
    handle("cmdNew_Click", [&] {
        appendRow({QString(), NewItemText, true, 0});
        const int row = rowCount() - 1;
        selectRow(row);
        lvwColor->setFocus();
        lvwColor->editItem(lvwColor->topLevelItem(row), 0);
    });
}

void frmListEditor::cmdEdit_Click()
{
    handle("cmdEdit_Click", [&] {
        const int row = currentRow();
        if (row < 0)
            return;
        lvwColor->setFocus();
        lvwColor->editItem(lvwColor->topLevelItem(row), 0);
    });
}

void frmListEditor::cmdDelete_Click()
{
    handle("cmdDelete_Click", [&] {
        const int row = currentRow();
        if (row < 0)
            return;
        QTreeWidgetItem* item = lvwColor->topLevelItem(row);
        const QString key = item->data(0, KeyRole).toString();
        if (!key.isEmpty())
            m_deletedKeys.append(key);
        delete item;
    });
}

void frmListEditor::lvwColor_AfterLabelEdit(int row, bool& Cancel, QString& NewString)
{
    if (!handle("lvwColor_AfterLabelEdit", [&] {
            const QTreeWidgetItem* item = lvwColor->topLevelItem(row);
            if (!item)
                return;
            selectRow(row);
            afterLabelEdit(row, item->text(0), Cancel, NewString);
        }))
        Cancel = true;
}

void frmListEditor::cmdOK_Click()
{
    if (handle("cmdOK_Click", [&] { storeRows(); }))
        accept();
}

void frmListEditor::cmdCancel_Click() { reject(); }

void frmListEditor::cmdDefault_Click()
{
    handle("cmdDefault_Click", [&] {
        if (asksBeforeDefault()
            && Ui::get().MsgBox(
                   QStringLiteral("This will affect all new ") + sMapWord + QStringLiteral("s!\r\rContinue?"),
                   MsgBoxStyle::YesNo + MsgBoxStyle::Question)
                != MsgBoxResult::Yes)
            return;
        writeDefaults();
    });
}

// One transaction: a failure part-way leaves the table as it was.
void frmListEditor::writeDefaults()
{
    const QString path = BlankMapPath();
    NamingFile(path, [&] {
        const QString table = dao::QuoteName(m_design.table);
        QStringList names;
        for (const QString& c : m_design.columns)
            names << dao::QuoteName(c);
        const QString insert
            = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, names.join(QStringLiteral(", ")),
                      QStringList(m_design.columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        auto db = dao::OpenDatabase(path);
        {
            dao::Transaction rewrite(*db);
            db->Execute(QStringLiteral("DELETE FROM %1").arg(table));
            for (const Row& row : Rows())
                db->Execute(insert, values(row), dao::dbFailOnError);
            rewrite.Commit();
        }
        db->Close();
    });
}
