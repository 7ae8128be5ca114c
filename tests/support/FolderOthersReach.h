#pragma once
// A temporary folder for a test that acts as another user, made where that user can reach it:
// in the system's shared temporary folder, whatever TMPDIR names (a private temporary folder, as
// a user's ~/tmp or a CI runner's, keeps every other user out), and removed with the object. It
// lets every user pass through to a folder of theirs inside it, but not list or change it. Where
// no such folder can be made, why() says so, for the test to skip with.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>

class FolderOthersReach {
public:
    FolderOthersReach()
    {
        if (!m_dir.isValid()) {
            m_why = QStringLiteral("No folder can be made in /tmp (%1).").arg(m_dir.errorString());
            return;
        }
        if (::chmod(QFile::encodeName(m_dir.path()).constData(), 0711) != 0) {
            m_why = QStringLiteral("'%1' cannot be opened to other users.").arg(m_dir.path());
            return;
        }
        for (QString folder = QFileInfo(m_dir.path()).path();; folder = QFileInfo(folder).path()) {
            struct stat st {};
            if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !(st.st_mode & S_IXOTH)) {
                m_why = QStringLiteral("'%1' lets no other user through.").arg(folder);
                return;
            }
            if (QDir(folder).isRoot())
                return;
        }
    }
    FolderOthersReach(const FolderOthersReach&) = delete;
    FolderOthersReach& operator=(const FolderOthersReach&) = delete;

    // Empty when the folder was made where other users reach it.
    QString why() const { return m_why; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir{QStringLiteral("/tmp/quillmere-test-XXXXXX")};
    QString m_why;
};
