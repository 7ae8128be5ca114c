// The start-up sweep over the folder a killed run left with 100 extracted copies of 3 MB each (a
// map of many attachments, opened and then killed): the time InstallTempFolderCleanup takes to
// remove them, best of five runs. The copies are made and noted by the program's own code in a
// child process that then ends without removing its folder, as a killed run does.
#include "BestOf.h"
#include "files.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int Copies = 100;
constexpr int CopyBytes = 3 << 20;
constexpr int Runs = 5;

// In a child: the private folder and its copies, noted as extracted; the child ends at once,
// leaving the folder unlocked.
void LeaveKilledRunsFolder()
{
    const pid_t child = ::fork();
    if (child == 0) {
        QByteArray bytes(CopyBytes, '\0');
        for (int i = 0; i < CopyBytes; ++i)
            bytes[i] = char(i * 7 + i / 4096);
        const QString folder = TempPath();
        for (int i = 0; i < Copies; ++i) {
            const QString copy = folder + QStringLiteral("attachment-%1/copy.bin").arg(i);
            QDir().mkpath(QFileInfo(copy).path());
            QFile file(copy);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                ::_exit(1);
            file.close();
            NoteExtractedFile(copy);
        }
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the killed run's folder could not be made\n");
        std::exit(1);
    }
}

// The entries the temporary folder holds.
qsizetype Entries(const QString& temp)
{
    return QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).size();
}
} // namespace

int main()
{
    QTemporaryDir temp;
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const double ms = BestMs(Runs, LeaveKilledRunsFolder, [] { InstallTempFolderCleanup(); });
    if (Entries(temp.path()) != 0) {
        std::fprintf(stderr, "the sweep left the killed run's folder\n");
        return 1;
    }
    std::printf("start-up sweep of a killed run's folder holding %d extracted copies of %d MB (best of %d):\n",
                Copies, CopyBytes >> 20, Runs);
    std::printf("  %8.1f ms\n", ms);
    return 0;
}
