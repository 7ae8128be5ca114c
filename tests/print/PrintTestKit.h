#pragma once
// Fixtures shared by the printing tests: a slice two pages wide, outside programs run to their
// end, a clean registry, and a Ui whose printer dialog runs a step of the test's.
#include "CanvasModel.h"
#include "FakeUi.h"
#include "RegistryHive.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <functional>
#include <initializer_list>

namespace printkit {

// Letter in landscape with 1-inch margins prints 9 x 6.5 inches: 12,960 twips across. This slice
// is two pages wide (a node at each end, 19,500 twips in all) and one page high.
inline void BuildTwoPagesWide(CanvasModel& c)
{
    CanvasNode* west = c.Nodes().Add(300, 300, 2500, 900);
    west->setDescription(QStringLiteral("West"));
    CanvasNode* east = c.Nodes().Add(17000, 2000, 2500, 900);
    east->setDescription(QStringLiteral("East"));
    c.AddLink(west, east);
}

// What an outside program printed, and how it ended (-1: it did not run or end in a minute).
struct Run {
    int exitCode = -1;
    QString output;
};

inline Run Tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput())};
}

// The first page of a PDF file drawn by poppler at that many dots an inch, as the file png.png;
// a null image when it cannot be drawn.
inline QImage FirstPage(const QString& pdf, int dpi, const QString& png)
{
    if (Tool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                          QStringLiteral("-singlefile"), pdf, png})
            .exitCode
        != 0)
        return {};
    return QImage(png + QStringLiteral(".png"));
}

// The first of the programs that is not on the PATH, or "".
inline QString MissingTool(std::initializer_list<const char*> programs)
{
    for (const char* program : programs)
        if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
            return QLatin1String(program);
    return {};
}

inline void ClearRegistry()
{
    QFile::remove(registry::RegistryHive::CurrentUser().fileName());
    QFile::remove(registry::RegistryHive::LocalMachine().fileName());
}

// A scripted Ui whose printer dialog runs onPrinter (what the user does in it) and answers with its
// result; without one it is cancelled.
class DialogUi : public FakeUi {
public:
    std::function<bool()> onPrinter;
    bool ShowPrinter(QWidget* owner, long flags) override
    {
        FakeUi::ShowPrinter(owner, flags);
        return onPrinter ? onPrinter() : false;
    }
};

// Installs a DialogUi for its life.
class ScopedDialogUi {
public:
    ScopedDialogUi() : m_previous(&Ui::get()) { Ui::install(&ui); }
    ~ScopedDialogUi() { Ui::install(m_previous); }
    ScopedDialogUi(const ScopedDialogUi&) = delete;
    ScopedDialogUi& operator=(const ScopedDialogUi&) = delete;
    DialogUi ui;

private:
    Ui* m_previous;
};

} // namespace printkit
