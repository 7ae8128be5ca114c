/*
 * Lets the user name, add, delete and reorder the layers in cLayers, changing only the list until
 * OK. Each row keeps its layer's Key under KeyRole; new rows have an empty key, and the keys of
 * deleted rows are collected in m_deleted. OK rebuilds cLayers: first one entry per deleted key
 * marked bDeleted, then one entry per row in list order with its index and key, and bNew for rows
 * without a key. Every handler runs inside RunHandler.
 */
#include "frmLayers.h"

#include "AppError.h"
#include "Handler.h"
#include "Ui.h"
#include "formparts.h"
#include "vocabulary.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Each item stores its key under a role of its own, apart from the displayed text.
constexpr int KeyRole = Qt::UserRole + 1;
const QString Owner = QStringLiteral("frmLayers");

QPushButton* Button(const QString& caption, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}
}

frmLayers::frmLayers(QWidget* parent) : QDialog(parent)
{
    setObjectName(Owner);
    setWindowTitle(QStringLiteral("Layers"));

    lvwLayers = new QListWidget(this);
    lvwLayers->setObjectName(QStringLiteral("lvwLayers"));
    lvwLayers->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwLayers->setUniformItemSizes(true);
    lblLayers = new QLabel(QStringLiteral("Layers:"), this);
    lblLayers->setBuddy(lvwLayers);

    cmdNew = Button(QStringLiteral("&New"), "cmdNew", this);
    cmdEdit = Button(QStringLiteral("&Edit"), "cmdEdit", this);
    cmdDelete = Button(QStringLiteral("&Delete"), "cmdDelete", this);
    cmdUp = Button(QStringLiteral("Up"), "cmdUp", this);
    cmdDown = Button(QStringLiteral("Down"), "cmdDown", this);

    auto* side = new QVBoxLayout;
    for (QPushButton* b : {cmdNew, cmdEdit, cmdDelete})
        side->addWidget(b);
    side->addSpacing(12);
    side->addWidget(cmdUp);
    side->addWidget(cmdDown);
    side->addStretch(1);

    auto* list = new QWidget(this);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(lblLayers);
    listLayout->addWidget(lvwLayers, 1);
    ListEditorLayout(this, list, side, cmdOK, cmdCancel);
    // Tab order follows the layout: the list, the side buttons from the top, then OK and Cancel.
    ChainTabOrder({lvwLayers, cmdNew, cmdEdit, cmdDelete, cmdUp, cmdDown, cmdOK, cmdCancel});

    connect(cmdNew, &QPushButton::clicked, this, [this] { cmdNew_Click(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { cmdEdit_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdUp, &QPushButton::clicked, this, [this] { cmdUp_Click(); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { cmdDown_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(lvwLayers, &QListWidget::itemDoubleClicked, this, [this] { cmdEdit_Click(); });

    resize(340, 280);
}

void frmLayers::showEvent(QShowEvent* event)
{
    if (!m_loaded)
        Form_Load();
    QDialog::showEvent(event);
}

void frmLayers::Form_Load()
{
    // Loads only once, so later shows keep the user's edits rather than rebuilding the list from
    // cLayers.
    if (m_loaded)
        return;
    m_loaded = true;
    RunHandler(Owner, QStringLiteral("Form_Load"), [&] {
        if (!cLayers)
            Raise(ErrNo::ObjectNotSet, QStringLiteral("Object variable not set"));
        for (const cSlice& slice : *cLayers)
            appendRow(slice.SliceName, slice.Key);
        // iSelectedItem is a row index; a value out of range, such as -1 or count, selects
        // nothing.
        if (iSelectedItem >= 0 && iSelectedItem < lvwLayers->count())
            selectRow(iSelectedItem);
    });
}

int frmLayers::currentRow() const
{
    // A current item that is not selected counts as no row, so Edit, Delete and the moves then do
    // nothing.
    QListWidgetItem* item = lvwLayers->currentItem();
    return item && item->isSelected() ? lvwLayers->row(item) : -1;
}

void frmLayers::selectRow(int row)
{
    // Makes the item both current and selected, the two things currentRow checks.
    lvwLayers->setCurrentRow(row);
    if (QListWidgetItem* item = lvwLayers->item(row))
        item->setSelected(true);
}

void frmLayers::appendRow(const QString& text, const QString& key)
{
    auto* item = new QListWidgetItem(text, lvwLayers);
    item->setData(KeyRole, key);
}

QString frmLayers::AskName(const QString& defaultText) const
{
    // The callers treat an empty answer as no change.
    return Ui::get().InputBox(QStringLiteral("Name for ") + sSliceWord + QStringLiteral("."), sTitle, defaultText);
}

void frmLayers::cmdNew_Click()
{
    RunHandler(Owner, QStringLiteral("cmdNew_Click"), [&] {
        const QString name = AskName(QString());
        if (name.isEmpty())
            return;
        // A new row has an empty key, which OK turns into bNew.
        appendRow(name, QString());
        selectRow(lvwLayers->count() - 1);
    });
}

void frmLayers::cmdEdit_Click()
{
    RunHandler(Owner, QStringLiteral("cmdEdit_Click"), [&] {
        const int row = currentRow();
        if (row < 0)
            return;
        QListWidgetItem* item = lvwLayers->item(row);
        const QString name = AskName(item->text());
        if (!name.isEmpty())
            item->setText(name);
    });
}

void frmLayers::cmdDelete_Click()
{
    RunHandler(Owner, QStringLiteral("cmdDelete_Click"), [&] {
        const int row = currentRow();
        if (row < 0)
            return;
        // The last remaining row is never deleted, because a map needs at least one layer.
        if (lvwLayers->count() == 1) {
            Ui::get().MsgBox(QStringLiteral("Cannot remove ") + sSliceWord + QStringLiteral("\r\n\r\nThere must be at least one ")
                                 + sSliceWord + QStringLiteral(" per ") + sMapWord,
                             MsgBoxStyle::OKOnly + MsgBoxStyle::Critical);
            return;
        }
        QListWidgetItem* item = lvwLayers->item(row);
        if (Ui::get().MsgBox(QStringLiteral("Are you sure you want to delete '") + item->text() + QStringLiteral("'?"),
                             MsgBoxStyle::YesNo)
            != MsgBoxResult::Yes)
            return;
        // The row's key is kept for OK, which turns it into a deleted entry.
        m_deleted.append(item->data(KeyRole).toString());
        // takeItem removes the item from the list and hands it back, so it is deleted here.
        delete lvwLayers->takeItem(row);
    });
}

void frmLayers::moveSelected(int step)
{
    const int row = currentRow();
    // For example, row 0 with step -1 gives -1 and nothing moves, while row 2 of 4 with step 1
    // moves to row 3.
    const int to = row + step;
    if (row < 0 || to < 0 || to >= lvwLayers->count())
        return;
    // The same item goes back in at its new row and is made current and selected, so a second
    // press moves it on.
    lvwLayers->insertItem(to, lvwLayers->takeItem(row));
    selectRow(to);
}

void frmLayers::cmdUp_Click()
{
    RunHandler(Owner, QStringLiteral("cmdUp_Click"), [&] { moveSelected(-1); });
}

void frmLayers::cmdDown_Click()
{
    RunHandler(Owner, QStringLiteral("cmdDown_Click"), [&] { moveSelected(1); });
}

void frmLayers::cmdOK_Click()
{
    const bool done = RunHandler(Owner, QStringLiteral("cmdOK_Click"), [&] {
        if (!cLayers)
            Raise(ErrNo::ObjectNotSet, QStringLiteral("Object variable not set"));
        QList<cSlice> result;
        // Deleted entries come first; each carries its old key in SliceName and has no index.
        for (const QString& key : m_deleted) {
            cSlice gone;
            gone.SliceName = key;
            gone.bDeleted = true;
            result.append(gone);
        }
        for (int i = 0; i < lvwLayers->count(); ++i) {
            cSlice row;
            row.SliceName = lvwLayers->item(i)->text();
            // iIndex is the row's position, counted from 0 at the top, so the layers' order is the
            // list's order.
            row.iIndex = short(i);
            row.Key = lvwLayers->item(i)->data(KeyRole).toString();
            // Rows without a key were added in this dialog.
            row.bNew = row.Key.isEmpty();
            result.append(row);
        }
        *cLayers = result;
    });
    // Accepts only when the handler ran through; on an error the dialog stays open, and cLayers,
    // which is written last, is left as it was.
    if (done)
        accept();
}

void frmLayers::cmdCancel_Click()
{
    // Calls the base class directly, because reject is overridden to come here and calling it
    // would loop.
    RunHandler(Owner, QStringLiteral("cmdCancel_Click"), [&] { QDialog::reject(); });
}

// Escape and the close box reach reject, which runs Cancel's handler.
void frmLayers::reject() { cmdCancel_Click(); }

// Returns the rows' texts, and below it their keys, in display order.
QStringList frmLayers::RowTexts() const
{
    QStringList texts;
    for (int i = 0; i < lvwLayers->count(); ++i)
        texts << lvwLayers->item(i)->text();
    return texts;
}

QStringList frmLayers::RowKeys() const
{
    QStringList keys;
    for (int i = 0; i < lvwLayers->count(); ++i)
        keys << lvwLayers->item(i)->data(KeyRole).toString();
    return keys;
}
