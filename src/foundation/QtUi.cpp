#include "QtUi.h"

#include "files.h"
#include "frmFontColor.h"
#include "printer.h"
#include "vocabulary.h"

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

#include <chrono>
#include <optional>

namespace {
// Takes the override cursors off while a modal window is open: the user is asked something, so
// the program is not busy, whatever the command that asks had set. They come back, in their order,
// when the window closes, for the work that goes on after it.
class ModalCursor : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::Hide) && !event->spontaneous() && watched->isWidgetType()) {
            const auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && w->isModal()) {
                if (type == QEvent::Show)
                    lift(w);
                else
                    restore(w);
            }
        }
        return false;
    }

private:
    void lift(const QWidget* w)
    {
        if (m_lifted.contains(w))
            return;
        QList<QCursor> cursors;
        while (const QCursor* c = QGuiApplication::overrideCursor()) {
            cursors.prepend(*c);
            QGuiApplication::restoreOverrideCursor();
        }
        m_lifted.insert(w, cursors);
    }

    void restore(const QWidget* w)
    {
        for (const QCursor& c : m_lifted.take(w))
            QGuiApplication::setOverrideCursor(c);
    }

    QHash<const QWidget*, QList<QCursor>> m_lifted;
};

QString BoxTitle(const QString& title) { return title.isEmpty() ? ApplicationTitle() : title; }

// The answer of the desktop's xdg-mime to a query, or nothing when it could not answer.
std::optional<QString> AskXdgMime(const QStringList& query)
{
    QProcess mime;
    mime.start(QStringLiteral("xdg-mime"), QStringList{QStringLiteral("query")} + query);
    if (!mime.waitForFinished(10000) || mime.exitStatus() != QProcess::NormalExit || mime.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(mime.readAllStandardOutput()).trimmed();
}

// Messages carry Windows line ends; a label wants plain line feeds.
QString PlainLines(QString s)
{
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QChar('\r'), QChar('\n'));
    return s;
}
}

QtUi::QtUi()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        m_modalCursor = new ModalCursor;
        app->installEventFilter(m_modalCursor);
    }
}

QtUi::~QtUi() { delete m_modalCursor; }

int QtUi::MsgBox(const QString& prompt, int style, const QString& title)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(BoxTitle(title));
    box.setText(PlainLines(prompt));
    box.setTextFormat(Qt::PlainText);
    switch (style & 0x70) {
    case MsgBoxStyle::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgBoxStyle::Question: box.setIcon(QMessageBox::Question); break;
    case MsgBoxStyle::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgBoxStyle::Information: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    struct B { QString text; int result; QMessageBox::ButtonRole role; };
    QList<B> buttons;
    switch (style & 0x7) {
    case MsgBoxStyle::OKCancel:
        buttons = {{QObject::tr("OK"), MsgBoxResult::OK, QMessageBox::AcceptRole},
                   {QObject::tr("Cancel"), MsgBoxResult::Cancel, QMessageBox::RejectRole}};
        break;
    case MsgBoxStyle::AbortRetryIgnore:
        buttons = {{QObject::tr("&Abort"), MsgBoxResult::Abort, QMessageBox::RejectRole},
                   {QObject::tr("&Retry"), MsgBoxResult::Retry, QMessageBox::AcceptRole},
                   {QObject::tr("&Ignore"), MsgBoxResult::Ignore, QMessageBox::AcceptRole}};
        break;
    case MsgBoxStyle::YesNoCancel:
        buttons = {{QObject::tr("&Yes"), MsgBoxResult::Yes, QMessageBox::YesRole},
                   {QObject::tr("&No"), MsgBoxResult::No, QMessageBox::NoRole},
                   {QObject::tr("Cancel"), MsgBoxResult::Cancel, QMessageBox::RejectRole}};
        break;
    case MsgBoxStyle::YesNo:
        buttons = {{QObject::tr("&Yes"), MsgBoxResult::Yes, QMessageBox::YesRole},
                   {QObject::tr("&No"), MsgBoxResult::No, QMessageBox::NoRole}};
        break;
    case MsgBoxStyle::RetryCancel:
        buttons = {{QObject::tr("&Retry"), MsgBoxResult::Retry, QMessageBox::AcceptRole},
                   {QObject::tr("Cancel"), MsgBoxResult::Cancel, QMessageBox::RejectRole}};
        break;
    default:
        buttons = {{QObject::tr("OK"), MsgBoxResult::OK, QMessageBox::AcceptRole}};
        break;
    }
    QList<QPushButton*> made;
    for (const B& b : buttons)
        made << box.addButton(b.text, b.role);
    int def = (style & MsgBoxStyle::DefaultButton3) ? 2 : (style & MsgBoxStyle::DefaultButton2) ? 1 : 0;
    if (def < made.size())
        box.setDefaultButton(made[def]);
    // Closing the box with Escape or its close button answers Cancel where there is one, else OK.
    int escape = -1;
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i].result == MsgBoxResult::Cancel)
            escape = i;
    if (escape < 0 && buttons.size() == 1)
        escape = 0;
    if (escape >= 0)
        box.setEscapeButton(made[escape]);
    box.exec();
    for (int i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i])
            return buttons[i].result;
    return escape >= 0 ? buttons[escape].result : buttons.front().result;
}

QString QtUi::InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    bool ok = false;
    QString answer = QInputDialog::getText(QApplication::activeWindow(), BoxTitle(title), PlainLines(prompt),
                                           QLineEdit::Normal, defaultText, &ok);
    return ok ? answer : QString();
}

namespace {
QWidget* OwnerOf(QWidget* owner) { return owner ? owner : QApplication::activeWindow(); }

struct NameFilter {
    QString label;
    QString qt; // "label (patterns)"
    QString extension; // of its first pattern, when that names one: "*.htm;*.html" gives "htm"
};

QString PatternExtension(const QString& pattern)
{
    if (!pattern.startsWith(QLatin1String("*.")))
        return {};
    const QString extension = pattern.mid(2);
    for (const QChar c : extension)
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[') || c == QLatin1Char('.'))
            return {};
    return extension;
}

QList<NameFilter> NameFilters(const QString& filter)
{
    QList<NameFilter> out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            // The system's "*.*" takes every name; a Qt pattern "*.*" wants a dot in it.
            patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        out.append({parts[i], parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'),
                    PatternExtension(patterns.constFirst())});
    }
    return out;
}

// The filter the dialog names, by its Qt text or its label; -1 when none.
qsizetype FilterNamed(const QList<NameFilter>& filters, const QString& name)
{
    for (qsizetype i = 0; i < filters.size(); ++i)
        if (name == filters[i].qt || name == filters[i].label)
            return i;
    return -1;
}

QString AskForPath(QFileDialog::AcceptMode mode, const QString& filter, const QString& defaultExt,
                   const QString& initialDir, long flags, QWidget* owner, int& filterIndex, const QString& title = {})
{
    // A caller that names no folder gets the user's documents, not the program's working folder.
    QFileDialog dlg(OwnerOf(owner), title, initialDir.isEmpty() ? GetMyDocuments() : initialDir);
    dlg.setAcceptMode(mode);
    const bool mustExist = mode == QFileDialog::AcceptOpen && (flags & FileDialogFlags::FileMustExist);
    dlg.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const bool saving = mode == QFileDialog::AcceptSave;
    if (saving)
        dlg.setOption(QFileDialog::DontConfirmOverwrite, !(flags & FileDialogFlags::OverwritePrompt));
    // The list shows the labels as the caller wrote them.
    dlg.setOption(QFileDialog::HideNameFilterDetails);
    QString suffix = defaultExt;
    while (suffix.startsWith(QLatin1Char('*')) || suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    dlg.setDefaultSuffix(suffix);

    const QList<NameFilter> filters = NameFilters(filter);
    QStringList qtFilters;
    for (const NameFilter& f : filters)
        qtFilters << f.qt;
    // A name typed without an extension takes the one of the file type shown, as the type list
    // promises; the default extension serves types that name none ("All Files").
    auto followFilter = [&](const QString& chosen) {
        if (const qsizetype i = FilterNamed(filters, chosen); i >= 0)
            dlg.setDefaultSuffix(filters[i].extension.isEmpty() ? suffix : filters[i].extension);
    };
    if (saving)
        QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, followFilter);
    if (!qtFilters.isEmpty()) {
        dlg.setNameFilters(qtFilters);
        const int start = filterIndex >= 1 && filterIndex <= qtFilters.size() ? filterIndex - 1 : 0;
        dlg.selectNameFilter(qtFilters[start]);
        if (saving)
            followFilter(qtFilters[start]);
    }

    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    if (const qsizetype i = FilterNamed(filters, dlg.selectedNameFilter()); i >= 0)
        filterIndex = int(i) + 1;
    return dlg.selectedFiles().constFirst();
}
}

QStringList QtUi::QtNameFilters(const QString& filter)
{
    QStringList out;
    for (const NameFilter& f : NameFilters(filter))
        out << f.qt;
    return out;
}

QString QtUi::ShowOpenFileDialog(const QString& filter, const QString& defaultExt, const QString& initialDir,
                                 long flags, QWidget* owner, int& filterIndex)
{
    return AskForPath(QFileDialog::AcceptOpen, filter, defaultExt, initialDir, flags, owner, filterIndex);
}

QString QtUi::ShowSaveFileDialog(const QString& filter, const QString& defaultExt, const QString& initialDir,
                                 long flags, QWidget* owner, int& filterIndex, const QString& title)
{
    return AskForPath(QFileDialog::AcceptSave, filter, defaultExt, initialDir, flags, owner, filterIndex, title);
}

long QtUi::ShowColorDialog(QWidget* owner, bool, long initialColor)
{
    // Qt's dialog always shows its custom colours, so the full-open flag changes nothing.
    // The custom colours start black for each showing, as the program's callers expect.
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, Qt::black);
    QColorDialog dlg(ToQColor(OleColor(initialColor)), OwnerOf(owner));
    if (dlg.exec() != QDialog::Accepted)
        return -1;
    return long(FromQColor(dlg.selectedColor()));
}

std::optional<Font> QtUi::ShowFontDialog(QWidget* owner, const std::optional<Font>& start, OleColor& color)
{
    frmFontColor dlg(OwnerOf(owner));
    dlg.setSelectedFont(start ? *start : Font::fromQFont(QApplication::font()));
    dlg.setColor(color);
    if (dlg.exec() != QDialog::Accepted)
        return start;
    color = dlg.color();
    return dlg.selectedFont();
}

bool QtUi::ShowPrinter(QWidget* owner, long)
{
    QPrinter& current = CurrentPrinter();
    // The dialog works on a copy, so that a cancel leaves the current printer as it was.
    QPrinter chosen(QPrinter::HighResolution);
    chosen.setPrinterName(current.printerName());
    CopyPrinterSettings(current, chosen);
    QPrintDialog dlg(&chosen, OwnerOf(owner));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // "Print to File (PDF)" names no printer: the printer writes the PDF file the user named.
    const bool toFile = chosen.outputFormat() == QPrinter::PdfFormat && !chosen.outputFileName().isEmpty();
    if (toFile) {
        current.setOutputFormat(QPrinter::PdfFormat);
        current.setOutputFileName(chosen.outputFileName());
    } else if (!current.outputFileName().isEmpty()) {
        current.setOutputFileName(QString());
    }
    const QString name = chosen.printerName().toUpper();
    if (!toFile && name != current.printerName().toUpper()) {
        QString match;
        for (const QString& installed : QPrinterInfo::availablePrinterNames())
            if (installed.toUpper() == name)
                match = installed;
        if (!match.isEmpty())
            current.setPrinterName(match);
    }
    CopyPrinterSettings(chosen, current);
    return true;
}

// The program is the one the desktop names for the file's kind, found as xdg-open finds it: a
// file that no program opens is reported here, instead of handed to xdg-open to fail unseen.
bool QtUi::OpenFile(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return false;
    // An absolute path never reads as an option.
    const QString target = file.absoluteFilePath();
    const std::optional<QString> kind = AskXdgMime({QStringLiteral("filetype"), target});
    if (!kind || kind->isEmpty())
        return false;
    const std::optional<QString> program = AskXdgMime({QStringLiteral("default"), kind->section(QLatin1Char(';'), 0, 0)});
    if (!program || program->isEmpty())
        return false;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {target});
}

// Linux has no one program chooser to hand a file to; the caller reports the failure.
bool QtUi::OpenFileWith(const QString&) { return false; }

bool QtUi::StartProgram(const QString& path)
{
    // The program runs detached: no shell reads the path, so it names one program and no more.
    return !path.isEmpty() && QProcess::startDetached(path, {});
}

bool QtUi::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

QDateTime QtUi::Now() { return QDateTime::currentDateTime(); }

qint64 QtUi::TickCount()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int QtUi::MemoryLoadFromMeminfo(const QByteArray& meminfo)
{
    qint64 total = -1, available = -1, free = 0, buffers = 0, cached = 0;
    for (const QByteArray& line : meminfo.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon).trimmed();
        const QList<QByteArray> rest = line.mid(colon + 1).simplified().split(' ');
        bool ok = false;
        const qint64 kb = rest.value(0).toLongLong(&ok);
        if (!ok)
            continue;
        if (key == "MemTotal")
            total = kb;
        else if (key == "MemAvailable")
            available = kb;
        else if (key == "MemFree")
            free = kb;
        else if (key == "Buffers")
            buffers = kb;
        else if (key == "Cached")
            cached = kb;
    }
    if (total <= 0)
        return 0;
    if (available < 0) // kernels before 3.14 give no estimate of their own
        available = free + buffers + cached;
    available = qBound<qint64>(0, available, total);
    return int((total - available) * 100 / total);
}

int QtUi::MemoryLoad()
{
    // A machine whose figures cannot be read refuses nothing.
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return MemoryLoadFromMeminfo(f.readAll());
}

QStringList QtUi::Printers() { return QPrinterInfo::availablePrinterNames(); }
