#pragma once
// Paths, files and temporary files. Paths use "/" between their parts; the callers pass the
// separator where one is asked for.
#include <QString>
#include <QStringList>

// The path followed by the separator, unless it already ends in it; the empty path gives the
// separator alone.
QString AddBackslash(const QString& path, const QString& separator);
// True for an existing entry that is not a folder; false on any failure. Never raises.
bool FileExists(const QString& path);
// True for an existing folder; false on any failure. Never raises.
bool DirExists(const QString& path);
// The part after the last "/"; without keepExtension, that part up to its last ".", and
// error 5 when it holds no ".".
QString GetFileTitle(const QString& path, bool keepExtension);

// Attribute bits of an entry, in the form the program keeps: read-only 1, hidden 2,
// folder 16, normal 128; Missing when there is no such entry.
namespace FileAttribute {
constexpr quint32 ReadOnly = 0x1;
constexpr quint32 Hidden = 0x2;
constexpr quint32 System = 0x4;
constexpr quint32 Directory = 0x10;
constexpr quint32 Normal = 0x80;
constexpr quint32 Missing = 0xFFFFFFFF;
}
quint32 GetFileAttribs(const QString& path);

// A new, empty file in the process's private temporary folder, named by up to three
// characters of the prefix, four hexadecimal digits and ".TMP". An empty prefix becomes "ABC"
// in the caller's variable too. No other process can take the name over.
QString GetTempFile(QString& prefix);
// A file of GetTempFile (empty prefix) that is removed when the object goes, however its scope ends.
class TemporaryFile {
public:
    TemporaryFile();
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const QString path;
};
// The process's private temporary folder (mode 0700, made on first use, removed at exit),
// with a trailing "/". Where none can be made, error 75 names the folder it was to be made in
// and the system's reason.
QString TempPath();
// The folder the private temporary folders are made in, the only one the start-up sweep looks
// in: TMPDIR (a link followed) when it names a folder this user may make entries in; else /tmp,
// as when TMPDIR is unset.
QString TempFolderRoot();
// True for a path inside TempPath(), which goes when the program ends.
bool InTempPath(const QString& path);
// Notes the file, just written into TempPath() (an attachment's extracted copy), as the program's
// own copy of bytes kept elsewhere: should the program end without removing its folder, a later
// start removes the file only while it holds exactly those bytes. Never raises.
void NoteExtractedFile(const QString& path);
// Start-up: sweeps the private temporary folders of processes that are gone (a killed run's): a
// live process holds a lock on its folder, whichever process-id namespace it runs in, and its
// folder is never touched. A swept folder loses the files noted as extracted that are unchanged,
// never following a link; a file the user changed or added stays, and so does its folder. From
// now on SIGTERM, SIGINT and SIGHUP remove this process's folder before they end it.
void InstallTempFolderCleanup();
// The names (no folder) of the entries that match the pattern ("folder/*.ext"), in name order.
// attributes: FileAttribute bits to include besides plain files; with Directory the folders
// come too, "." and ".." among them; with Hidden the hidden entries.
QStringList GetFiles(const QString& pattern, quint32 attributes = 0);
// The user's documents folder, with a trailing "/".
QString GetMyDocuments();
// The file's name with its extension.
QString FileTitle(const QString& path);
// The name of the logged-on user; the empty text when it cannot be told.
QString UserName();

// The whole file, one character per byte.
QString ReadFile(const QString& path);
// Makes the text, one byte per character (beyond Latin-1 a "?"), followed by CR LF, the file's
// whole content. The text is written beside the file and renamed over it: a failed write
// leaves the old content. A read-only file stays read-only.
void WriteFile(const QString& path, const QString& text);
