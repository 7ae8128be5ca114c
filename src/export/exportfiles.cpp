/*
 * Helpers for the rich-text and HTML export. They pick the format and extension from the target
 * name, derive each slice page's name and path from the target, and build the frameset from the
 * application's template. They also choose picture prefixes: PicturesOfPage finds an earlier
 * page's own pictures, and FreePicturePrefix treats exactly those as free to overwrite. Nothing
 * here writes a file.
 */
#include "exportfiles.h"

#include "AppError.h"
#include "AppFolder.h"
#include "HtmlWriter.h"
#include "RegularFile.h"
#include "RichDocument.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {
const QString DefaultHtm = QStringLiteral("Default.htm");
// More than any page or picture of an export holds.
constexpr qint64 PageBytes = qint64(256) << 20;
}

// Only the last three characters count, with no dot needed: "a.rtf", "A.Rtf" and "myrtf" match,
// but "a.rtf.htm" does not.
bool RtfChosenFor(const QString& filename) { return filename.right(3).toUpper() == QLatin1String("RTF"); }

QString WithExportExtension(const QString& filename, bool rtf)
{
    // QFileInfo takes the extension from the file name alone, so "out.d/report" still becomes
    // "out.d/report.htm".
    if (!QFileInfo(filename).suffix().isEmpty())
        return filename;
    // "report." has an empty extension: it takes the letters only.
    const QString dot = filename.endsWith(u'.') ? QString() : QStringLiteral(".");
    return filename + dot + (rtf ? QStringLiteral("rtf") : QStringLiteral("htm"));
}

QString SlicePageName(const QString& target, int index)
{
    const QFileInfo info(target);
    // completeBaseName drops only the last extension: "map.v2.htm" with index 3 gives
    // "map.v2_3.htm", and the index page (-1) gives "map.v2_-1.htm".
    return info.completeBaseName() + u'_' + QString::number(index) + u'.' + info.suffix();
}

QString SlicePagePath(const QString& target, int index)
{
    const QFileInfo info(target);
    const QString name = SlicePageName(target, index);
    // The folder is the target's text minus its file name, so the separators stay as written:
    // "out/map.htm" with 0 gives "out/map_0.htm", and a bare "map.htm" gives "map_0.htm".
    const QString folder = target.left(target.size() - info.fileName().size());
    return folder + name;
}

QString FileUrl(const QString& path) { return QStringLiteral("file://") + EncodedFileUrl(path); }

QString FramesetText(const QString& templateText, const QString& firstPage, const QString& indexPage)
{
    QString text = templateText;
    text.replace(QStringLiteral("%RHS%"), FileUrl(firstPage).toHtmlEscaped());
    text.replace(QStringLiteral("%LHS%"), FileUrl(indexPage).toHtmlEscaped());
    return text;
}

QString ReadFramesetTemplate()
{
    const QString path = AppFile(DefaultHtm);
    try {
        // Any AppError from the read, which is capped at 16 MiB, becomes one FileNotFound error
        // naming the full path.
        return QString::fromUtf8(ReadRegularFile(path, qint64(16) << 20, DefaultHtm));
    } catch (const AppError&) {
        Raise(ErrNo::FileNotFound,
              QStringLiteral("The frameset template %1 is missing or cannot be read.").arg(path), DefaultHtm);
    }
}

QString PicturePrefix(int sliceIndex, double random)
{
    // Seven decimals as a single-precision number prints: the last two are always digits.
    const QString number = QString::number(random, 'f', 7);
    // Example: slice 3 and random 0.1234567 give "0367"; slice 123 gives "12367".
    return QStringLiteral("%1").arg(sliceIndex, 2, 10, QLatin1Char('0')) + number.right(2);
}

QStringList PicturesOfPage(const QString& path)
{
    const QFileInfo page(path);
    if (page.isSymLink() || !page.isFile())
        return {};
    QByteArray html;
    try {
        html = ReadRegularFile(path, PageBytes, QStringLiteral("PicturesOfPage"));
    } catch (const AppError&) {
        return {};
    }
    // A slice index, two more digits and the picture's number.
    static const QRegularExpression form(QStringLiteral("^[0-9]{5,}\\.png$"));
    QStringList pictures;
    for (const RecordedPicture& recorded : PicturesRecordedIn(html)) {
        const QString picture = page.dir().filePath(recorded.name);
        // A kept name has five or more digits before .png and so no folder part; links and repeats
        // are dropped.
        if (!form.match(recorded.name).hasMatch() || QFileInfo(picture).isSymLink() || pictures.contains(picture))
            continue;
        try {
            const QByteArray bytes = ReadRegularFile(picture, PageBytes, QStringLiteral("PicturesOfPage"));
            // The SHA-256 must match the page's record, so a picture rewritten since the export is
            // left out; an unreadable one is skipped.
            if (QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() == recorded.sha256)
                pictures << picture;
        } catch (const AppError&) {
        }
    }
    return pictures;
}

QString FreePicturePrefix(const QString& path, int sliceIndex, double random, int count, const QStringList& replaced)
{
    const QString drawn = PicturePrefix(sliceIndex, random);
    // "0367" splits into index "03" and first 67; the loop tries the endings 67 to 99 and then 00
    // to 66, each once.
    const QString index = drawn.chopped(2);
    const int first = drawn.right(2).toInt();
    const QDir folder = QFileInfo(path).dir();
    for (int step = 0; step < 100; ++step) {
        const QString prefix = index + QStringLiteral("%1").arg((first + step) % 100, 2, 10, QLatin1Char('0'));
        bool free = true;
        // Every picture number from 1 to count must be free; with a count of 0 the first prefix is
        // returned at once.
        for (int n = 1; n <= count && free; ++n) {
            const QString picture = folder.filePath(RichDocument::pictureName(prefix, n));
            const QFileInfo info(picture);
            free = !info.exists() || info.isSymLink() || replaced.contains(picture);
        }
        if (free)
            return prefix;
    }
    Raise(ErrNo::FileAlreadyExists,
          QStringLiteral("File already exists: every name for the pictures of slice %1 is taken in %2")
              .arg(sliceIndex)
              .arg(QDir::toNativeSeparators(folder.path())),
          QStringLiteral("FreePicturePrefix"));
}

QSizeF SlicePictureSize(const QSizeF& natural, const QSizeF& printable)
{
    const QSizeF shown(std::nearbyint(natural.width() * 0.75), std::nearbyint(natural.height() * 0.75));
    double scale = 1;
    // scale starts at 1 and only drops, and the height keeps the smaller factor. Example: natural
    // 16000 x 4000 in a printable 9000 x 7000 gives 12000 x 3000 shown, a scale of 0.75 and a
    // result of 9000 x 2250.
    if (shown.width() > printable.width())
        scale = printable.width() / shown.width();
    if (shown.height() > printable.height())
        scale = std::min(scale, printable.height() / shown.height());
    // At least 1 twip per side, even for an empty diagram.
    return QSizeF(std::max(1.0, std::nearbyint(shown.width() * scale)),
                  std::max(1.0, std::nearbyint(shown.height() * scale)));
}
