#include "QtUi.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QPushButton>
#include <QUrl>

namespace {
QString BoxTitle(const QString& title)
{
    if (!title.isEmpty())
        return title;
    QString t = QGuiApplication::applicationDisplayName();
    return t.isEmpty() ? QCoreApplication::applicationName() : t;
}

// Messages carry Windows line ends; a label wants plain line feeds.
QString PlainLines(QString s)
{
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QChar('\r'), QChar('\n'));
    return s;
}
}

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

QString QtUi::ShowOpenFileDialog(const QString&, const QString&, const QString&, long, QWidget*, int&)
{
    return {}; // the common dialogs come with their own change
}

QString QtUi::ShowSaveFileDialog(const QString&, const QString&, const QString&, long, QWidget*, int&)
{
    return {};
}

long QtUi::ShowColorDialog(QWidget*, bool, long) { return -1; }

std::optional<Font> QtUi::ShowFontDialog(QWidget*, const std::optional<Font>& start, OleColor&) { return start; }

bool QtUi::ShowPrinter(QWidget*, long) { return false; }

bool QtUi::OpenFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool QtUi::OpenFileWith(const QString&) { return false; }

QDateTime QtUi::Now() { return QDateTime::currentDateTime(); }

int QtUi::MemoryLoad() { return 0; }

QStringList QtUi::Printers() { return QPrinterInfo::availablePrinterNames(); }
