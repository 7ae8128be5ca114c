#pragma once
// A paint device that writes what is drawn on it as an SVG file, each element to the output
// device as it is drawn: a picture of any size takes a few kilobytes of memory while it is made.
// One unit of the picture is one pixel at 96 dpi. Every element carries its own fill, stroke and
// transform, so a reader needs no inherited state; texts stay texts (one element a line),
// pictures are embedded as PNG, and what SVG has no plain form for (gradients, pattern brushes)
// QPainter turns into pictures first.
#include <QPaintDevice>
#include <QSize>
#include <memory>

class QIODevice;
class SvgPaintEngine;

class SvgWriter : public QPaintDevice {
public:
    // out must be open for writing and outlive the painting.
    SvgWriter(QIODevice* out, const QSize& size);
    ~SvgWriter() override;

    QPaintEngine* paintEngine() const override;
    // Whether every byte so far reached the output device.
    bool ok() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize m_size;
    std::unique_ptr<SvgPaintEngine> m_engine;
};
