#pragma once
// A presentation built in memory and saved as an Office Open XML file (.pptx): one slide
// master, a theme and two layouts, a title above a content box and a blank one. Slides are
// 16:9, 960 by 540 points; lengths on a slide are points, 12,700 EMU each. Saving writes the
// whole file beside the target and renames it over, so a failed save leaves nothing behind.
#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace slides {

constexpr double EmuPerPoint = 12700;

enum class SlideLayout {
    Title, // a title across the top; the layout's content box below it stays empty
    Blank,
};

class Presentation {
public:
    // The slide, in points.
    static QSizeF slideSize();
    // Where the title layout puts its title and its content box (the layout's placeholder 2),
    // in points from the slide's top-left corner.
    static QRectF titleBox();
    static QRectF contentBox();

    // Appends a slide and returns its number, from 0. A title slide shows title (cleaned of
    // what XML cannot hold); a blank slide has none.
    int addSlide(SlideLayout layout, const QString& title = {});
    // Places a PNG picture on a slide, stretched to box (points). Raises AppError for a slide
    // that does not exist, bytes that are not a PNG file, or an empty or unreasonable box.
    void addPicture(int slide, const QByteArray& png, const QRectF& box);

    int slideCount() const { return int(m_slides.size()); }

    // The .pptx file's bytes; raises AppError when it cannot be packed.
    QByteArray toBytes() const;
    // Writes the file, replacing a symbolic link at its name instead of writing through it; raises
    // AppError (76 for a missing folder, 75 otherwise) and leaves no file behind when it cannot.
    void saveAs(const QString& path) const;

private:
    struct Picture {
        QByteArray Png;
        QRectF Box;
    };
    struct Slide {
        SlideLayout Layout;
        QString Title;
        QList<Picture> Pictures;
    };
    QList<Slide> m_slides;
};

}
