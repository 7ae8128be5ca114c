#include "clsCompactPath.h"

#include "errnumbers.h"
#include "Units.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

QString clsCompactPath::CompactedPathSh(const QString& path, int widthPixels, const QFontMetrics& metrics)
{
    if (metrics.horizontalAdvance(path) <= widthPixels)
        return path;
    // The path in pieces, each folder with the separators after it: "/home/", "user/", ..., "file.txt".
    static const QRegularExpression piece(QStringLiteral("[/\\\\]*[^/\\\\]+[/\\\\]*"));
    QStringList pieces;
    for (auto it = piece.globalMatch(path); it.hasNext();)
        pieces << it.next().captured();
    const qsizetype n = pieces.size();
    if (n < 3)
        return path; // no folder between the start and the name to leave out
    const QString tail = QStringLiteral("...") + pieces[n - 2].right(1) + pieces[n - 1];
    // The first folder always stays; the ones after it as long as the result fits.
    QString kept = pieces[0];
    QString best = kept + tail;
    for (qsizetype i = 1; i + 2 < n; ++i) {
        kept += pieces[i];
        if (metrics.horizontalAdvance(kept + tail) > widthPixels)
            break;
        best = kept + tail;
    }
    return best;
}

void clsCompactPath::CompactPathIntoControl(QWidget* control, const QString& path)
{
    if (!control)
        Raise(ErrNo::ObjectNotSet, QStringLiteral("Object variable not set"));
    const int widthTwips = int(PixelsToTwips(control->width()));
    const int widthPixels = (widthTwips - 100) / int(TwipsPerPixel);
    const QString text = CompactedPathSh(path, widthPixels, control->fontMetrics());
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else
        Raise(ErrNo::NotSupported, QStringLiteral("Object doesn't support this property or method"));
}
