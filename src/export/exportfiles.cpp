#include "exportfiles.h"

#include "AppError.h"
#include "AppFolder.h"
#include "RegularFile.h"
#include "RichDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {
const QString DefaultHtm = QStringLiteral("Default.htm");
}

bool RtfChosenFor(const QString& filename) { return filename.right(3).toUpper() == QLatin1String("RTF"); }

QString WithExportExtension(const QString& filename, bool rtf)
{
    if (!QFileInfo(filename).suffix().isEmpty())
        return filename;
    // "report." has an empty extension: it takes the letters only.
    const QString dot = filename.endsWith(u'.') ? QString() : QStringLiteral(".");
    return filename + dot + (rtf ? QStringLiteral("rtf") : QStringLiteral("htm"));
}

QString SlicePageName(const QString& target, int index)
{
    const QFileInfo info(target);
    return info.completeBaseName() + u'_' + QString::number(index) + u'.' + info.suffix();
}

QString SlicePagePath(const QString& target, int index)
{
    const QFileInfo info(target);
    const QString name = SlicePageName(target, index);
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
    return QStringLiteral("%1").arg(sliceIndex, 2, 10, QLatin1Char('0')) + number.right(2);
}

QStringList PicturesOfPage(const QString& path, int sliceIndex)
{
    const QFileInfo page(path);
    if (page.isSymLink() || !page.isFile())
        return {};
    QByteArray html;
    try {
        html = ReadRegularFile(path, qint64(256) << 20, QStringLiteral("PicturesOfPage"));
    } catch (const AppError&) {
        return {};
    }
    // The prefix (the slice index, two more digits) and the picture's number.
    const QRegularExpression shown(QStringLiteral("<img src=\"(%1[0-9]{2}[0-9]+\\.png)\"")
                                       .arg(sliceIndex, 2, 10, QLatin1Char('0')));
    QStringList pictures;
    for (auto it = shown.globalMatch(QString::fromUtf8(html)); it.hasNext();)
        pictures << page.dir().filePath(it.next().captured(1));
    pictures.removeDuplicates();
    return pictures;
}

QSizeF SlicePictureSize(const QSizeF& natural, const QSizeF& printable)
{
    const QSizeF shown(std::nearbyint(natural.width() * 0.75), std::nearbyint(natural.height() * 0.75));
    double scale = 1;
    if (shown.width() > printable.width())
        scale = printable.width() / shown.width();
    if (shown.height() > printable.height())
        scale = std::min(scale, printable.height() / shown.height());
    return QSizeF(std::max(1.0, std::nearbyint(shown.width() * scale)),
                  std::max(1.0, std::nearbyint(shown.height() * scale)));
}
