/*
 * Builds and fills the QToolBox templates bar. LoadRadBar clears RB, then either copies another
 * toolbox's bars and items or adds one empty bar per folder, with the folder path in the bar's
 * "Key" property. RadBar, RadBarKey and RadBarFolderToFill read bars back by index. FillRadBar
 * hands a bar's folder listing to LoadBarDetails only while the bar is empty. LoadBarDetails sorts
 * each file by extension and content and stores its picture in the shared MilRB, keyed by path.
 */
#include "templatesbar.h"

#include "AppFolder.h"
#include "ImageList.h"
#include "OleColor.h"
#include "Ui.h"
#include "clsLockWindowUpdate.h"
#include "captions.h"
#include "dao.h"
#include "dbutils.h"
#include "files.h"
#include "templatefiles.h"

#include <QFile>
#include <QMimeDatabase>
#include <QSignalBlocker>
#include <QToolBox>

namespace {
const char* const BarKeyProperty = "Key";
constexpr OleColor BarBackColor = 14737632; // light grey, E0E0E0

// The status writer may be empty.
void Status(const StatusWriter& status, const QString& text)
{
    if (status)
        status(text);
}

QListWidget* AddBar(QToolBox& RB, const QString& key, const QString& caption)
{
    auto* bar = new QListWidget;
    bar->setProperty(BarKeyProperty, key);
    bar->setIconSize(QSize(32, 32));
    bar->setSpacing(2);
    bar->setTextElideMode(Qt::ElideRight);
    bar->setSelectionMode(QAbstractItemView::SingleSelection);
    bar->setFrameShape(QFrame::NoFrame);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Base, ToQColor(BarBackColor));
    bar->setPalette(palette);
    RB.addItem(bar, caption);
    return bar;
}

void AddItem(QListWidget& bar, const QString& key, const QString& text, const QString& tag, int icon, const ImageList& MilRB)
{
    auto* item = new QListWidgetItem(MilRB.Icon(icon), text);
    // The item's picture is looked up in MilRB by index, and the index is stored so a copied item
    // can reuse it.
    item->setData(TemplatesBarRole::Key, key);
    item->setData(TemplatesBarRole::Tag, tag);
    item->setData(TemplatesBarRole::Icon, icon);
    item->setToolTip(text);
    bar.addItem(item);
}

// A name without "." is its own title.
QString ItemText(const QString& name) { return name.contains(QLatin1Char('.')) ? GetFileTitle(name, false) : name; }

// The picture of the file's type, as file managers show it.
QIcon TypeIcon(const QString& path)
{
    // The MIME type is looked up by file name and content; the theme icon falls back to the
    // generic one, then to "unknown".
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("unknown"));
    return icon;
}

// Reads a template database's picture into MilRB under its path, unless it is there already.
// False when the file is an SQLite database without a table Template: it is no template.
bool LoadTemplatePicture(const QString& key, const QString& iconFile, ImageList& MilRB)
{
    // Pictures are cached by path, so each template's IMAGE is read once per run.
    if (MilRB.KeyExists(key))
        return true;
    {
        std::unique_ptr<dao::Database> db = dao::OpenDatabase(key, true);
        // The table check comes first, so an SQLite file that is not a template is skipped without
        // reading any blob.
        const bool isTemplate = TableExistsDB(*db, QStringLiteral("Template"));
        db->Close();
        if (!isTemplate)
            return false;
    }
    ReadTemplateBlob(key, QStringLiteral("IMAGE"), iconFile);
    // An unusable picture only brings a message; the template is still listed.
    if (!MilRB.AddIconFile(key, iconFile))
        Ui::get().MsgBox(QStringLiteral("Invalid Picture Format...\r\nExpected Icon Format."));
    return true;
}
}

void LoadRadBar(QToolBox& RB, ImageList& MilRB, const QToolBox* from, const StatusWriter& status)
{
    PassUp("LoadRadBar", [&] {
        clsLockWindowUpdate lock;
        lock.setHwnd(&RB);
        // Signals stay blocked while pages are removed and added, so no bar is reported as opened.
        const QSignalBlocker quiet(&RB);
        while (RB.count() > 0) {
            QWidget* bar = RB.widget(0);
            RB.removeItem(0);
            // removeItem leaves the page widget alive, so it is deleted here.
            delete bar;
        }
        if (from) {
            for (int b = 0; b < from->count(); ++b) {
                const QListWidget* source = RadBar(*from, b);
                QListWidget* bar = AddBar(RB, RadBarKey(*from, b), from->itemText(b));
                // source is null when the page is not a QListWidget; that bar is copied empty.
                // Copied icon indexes remain valid because MilRB is shared.
                for (int i = 0; source && i < source->count(); ++i) {
                    const QListWidgetItem* item = source->item(i);
                    AddItem(*bar, item->data(TemplatesBarRole::Key).toString(), item->text(),
                            item->data(TemplatesBarRole::Tag).toString(), item->data(TemplatesBarRole::Icon).toInt(), MilRB);
                }
            }
            // A copied bar reads no folders.
            return;
        }
        Status(status, QStringLiteral("Loading Bar Items (Getting Dirs)..."));
        const QString root = AddBackslash(AppFile(QStringLiteral("Templates")), QStringLiteral("/"));
        QStringList folders;
        for (const QString& name : GetFiles(root + QStringLiteral("*.*"), FileAttribute::Directory)) {
            // ".", ".." and entries that are not folders are dropped.
            if (name != QLatin1String(".") && name != QLatin1String("..") && DirExists(root + name))
                folders << name;
        }
        Status(status, QStringLiteral("Loading Bar Items (Getting Files)..."));
        // The root bar's key keeps its trailing "/", while sub-folder keys have none.
        AddBar(RB, root, QStringLiteral("Templates"));
        for (const QString& name : folders)
            AddBar(RB, root + name, EscapeCaption(name));
    });
}

// Returns null for an index out of range or for a page that is not a list.
QListWidget* RadBar(const QToolBox& RB, int index) { return qobject_cast<QListWidget*>(RB.widget(index)); }

QString RadBarKey(const QToolBox& RB, int index)
{
    const QListWidget* bar = RadBar(RB, index);
    return bar ? bar->property(BarKeyProperty).toString() : QString();
}

QString RadBarFolderToFill(const QToolBox& RB, int index)
{
    const QListWidget* bar = RadBar(RB, index);
    // An empty result tells the caller there is nothing to read: the bar is missing or already
    // filled.
    if (!bar || bar->count() > 0)
        return QString();
    // AddBackslash gives sub-folder keys the trailing "/" that file names are appended to.
    return AddBackslash(RadBarKey(RB, index), QStringLiteral("/"));
}

void FillRadBar(QListWidget& bar, const QString& folder, ImageList& MilRB, const StatusWriter& status)
{
    if (bar.count() > 0)
        return;
    LoadBarDetails(bar, folder, GetFiles(folder + QStringLiteral("*.*"), 0), MilRB, status);
}

void LoadBarDetails(QListWidget& bar, const QString& folder, const QStringList& files, ImageList& MilRB,
                    const StatusWriter& status)
{
    PassUp("LoadBarDetails", [&] {
        // One file holds one template's picture at a time on its way into the image list.
        const TemporaryFile iconFile;
        QStringList unreadable;
        for (const QString& name : files) {
            Status(status, QStringLiteral("Loading ") + name + QStringLiteral("..."));
            const QString key = folder + name;
            if (HasTemplateExtension(name)) {
                // Order matters: a template-extension file that loads as a canvas is Flat;
                // otherwise it is tried as a database. A database without the Template table is
                // skipped silently, and one that throws is named in the final message.
                if (TestTemplateFile(key)) {
                    AddItem(bar, key, ItemText(name), QStringLiteral("Flat"), MilRB.KeyIndex(QStringLiteral("FLAT")), MilRB);
                    continue;
                }
                try {
                    if (!LoadTemplatePicture(key, iconFile.path, MilRB))
                        continue;
                } catch (...) {
                    unreadable << QStringLiteral("'%1': %2").arg(key, CurrentError().Description);
                    continue;
                }
                AddItem(bar, key, ItemText(name), QString(), MilRB.KeyIndex(key), MilRB);
            } else if (name.endsWith(QLatin1String(".ico"), Qt::CaseInsensitive)) {
                continue;
            } else {
                // Any other file gets its type's picture, registered in MilRB under its path.
                const int icon = MilRB.AddIconHandle(key, TypeIcon(key));
                AddItem(bar, key, ItemText(name), QStringLiteral("EXTERNAL"), icon, MilRB);
            }
        }
        // All unreadable files are reported in one message after the loop, not one message each.
        if (!unreadable.isEmpty())
            Ui::get().MsgBox(QStringLiteral("These template files could not be read and are not listed:\r\n\r\n")
                                 + unreadable.join(QStringLiteral("\r\n")),
                             MsgBoxStyle::Exclamation);
    });
}
