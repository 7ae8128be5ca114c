#pragma once
// The Fonts and Pictures tables of a map file: nodes, links and slices keep the keys of their rows.
#include "Font.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace dao {
class Database;
}

// Saving (save true): the key of the Fonts row that matches the font in name (without regard to
// case), size (to four decimals) and the four styles, adding the row first when there is none;
// key is not used. Loading: font becomes the default font, then takes the values of the row with
// that key when there is one; returns "".
QString LocateFont(dao::Database& db, Font& font, bool save, const QString& key);

// A picture as the map file keeps it: the bytes of a picture file; empty for no picture.
// When a Pictures row with that key exists, picture becomes its bytes, or no picture when no
// decoder reads them, and the row's key is returned. Otherwise, saving a picture adds a row for
// it under a new key, which is returned (pictures are never shared). Else "" and picture as it was.
QString LocatePicture(dao::Database& db, const QString& key, QByteArray& picture, bool save);

// The bytes to keep for a picture: its file's own bytes when a decoder reads them, else the image
// as PNG; empty when neither gives a picture.
QByteArray PictureFileBytes(const QByteArray& fileBytes, const QImage& image);
