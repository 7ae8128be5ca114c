/*
 * Reads and stores the map's fonts and pictures by key. LocateFont reads a font by key, or when
 * saving reuses the key of a row with the same attributes or inserts one under a new key.
 * LocatePicture reads a picture by key or inserts a new one. Bytes that do not decode as an image
 * count as no picture.
 */
#include "fontspictures.h"

#include "AppError.h"
#include "dao.h"
#include "keys.h"
#include "PngBytes.h"


namespace {
bool Decodes(const QByteArray& bytes)
{
    QImage image;
    return !bytes.isEmpty() && image.loadFromData(bytes);
}
}

QString LocateFont(dao::Database& db, Font& font, bool save, const QString& key)
{
    return PassUp("LocateFont", [&]() -> QString {
        if (!save) {
            // The font is reset first, so a key with no row gives the default font; when reading,
            // the result is always empty.
            font = Font();
            auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM [Fonts] WHERE [Key]=? AND [Key]<>'' ORDER BY rowid"), {key});
            if (!rs->Eof()) {
                font.Bold = rs->Fields("Bold").Bool();
                font.Italic = rs->Fields("Italic").Bool();
                font.Name = rs->Fields("Name").Text();
                font.setSize(rs->Fields("Size").Double());
                font.Strikethrough = rs->Fields("Strike").Bool();
                font.Underline = rs->Fields("Underline").Bool();
            }
            return {};
        }
        // The same rounded size is used for the lookup and for the insert, so a stored row is
        // found again by the font that made it.
        const double size = RoundFontSize(font.Size);
        auto rs = db.OpenRecordset(QStringLiteral("SELECT [Key] FROM [Fonts] WHERE [Name]=? AND [Size]=? AND [Bold]=? AND "
                                                  "[Italic]=? AND [Underline]=? AND [Strike]=? ORDER BY rowid"),
                                   {font.Name, size, font.Bold, font.Italic, font.Underline, font.Strikethrough});
        if (!rs->Eof())
            return rs->Fields("Key").Text();
        rs->Close();
        const QString newKey = GetGUID();
        dao::Transaction tx(db);
        db.Execute(QStringLiteral("INSERT INTO [Fonts] ([Key], [Name], [Size], [Bold], [Italic], [Underline], [Strike]) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {newKey, font.Name, size, font.Bold, font.Italic, font.Underline, font.Strikethrough});
        tx.Commit();
        return newKey;
    });
}

QString LocatePicture(dao::Database& db, const QString& key, QByteArray& picture, bool save)
{
    return PassUp("LocatePicture", [&]() -> QString {
        // Rows always have a key: an empty one names none.
        auto rs = db.OpenRecordset(QStringLiteral("SELECT [Key], [Picture] FROM [Pictures] WHERE [Key]=? AND [Key]<>'' ORDER BY rowid"), {key});
        // A found row wins even when saving: its stored picture replaces the caller's bytes and
        // its key is returned.
        if (!rs->Eof()) {
            // One unreadable picture must not make the whole map unreadable: it loads as none.
            const QByteArray bytes = rs->Fields("Picture").Bytes();
            picture = Decodes(bytes) ? bytes : QByteArray();
            return rs->Fields("Key").Text();
        }
        rs->Close();
        // Nothing is inserted when only reading, or when there are no bytes to store; the empty
        // key means no picture.
        if (!save || picture.isEmpty())
            return {};
        const QString newKey = GetGUID();
        dao::Transaction tx(db);
        db.Execute(QStringLiteral("INSERT INTO [Pictures] ([Key], [Picture]) VALUES (?, ?)"), {newKey, picture});
        tx.Commit();
        return newKey;
    });
}

QByteArray PictureFileBytes(const QByteArray& fileBytes, const QImage& image)
{
    // The file's own bytes are kept when they decode; otherwise the bytes come from PngBytes of
    // the image.
    if (Decodes(fileBytes))
        return fileBytes;
    return PngBytes(image);
}
