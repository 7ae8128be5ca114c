/*
 * Builds the start-up window: a picture painted in code on the left, a column of title, tagline,
 * version and legal notice beside it, and the status label lblDoing along the bottom. The one
 * instance lives behind the guarded pointer TheSplash. Load makes it, without showing it, when
 * there is none, and Unload deletes it. SetStatus goes through Load, so writing a status can
 * create the window. The constructor builds every label before it runs Form_Load, and Form_Load
 * swaps in the files' texts and pictures only when Splash.jpg is in the program folder.
 */
#include "frmSplash.h"

#include "AppFolder.h"
#include "CanvasPicture.h"
#include "Handler.h"
#include "files.h"
#include "icons.h"
#include "version.h"
#include "vocabulary.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// The guarded pointer turns null however the window is destroyed, so Loaded then returns nullptr
// and Load builds a fresh window.
QPointer<frmSplash> TheSplash;

// Our picture: a small map of rounded nodes joined by links above a timeline row.
QPixmap SplashPicture(const QSize& size, qreal dpr)
{
    // The pixmap is sized in device pixels, and its ratio keeps the painting in logical units. For
    // example, 220 by 200 at ratio 2 gives 440 by 400 pixels.
    QPixmap pm(size * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();

    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0x2c, 0x5d, 0x8a));
    sky.setColorAt(1, QColor(0x1b, 0x3a, 0x57));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(0, 0, w, h), 10, 10);

    struct Box {
        QRectF r;
        QColor fill;
    };
    const QColor paper(0xfc, 0xfc, 0xfc), accent(0x3d, 0xae, 0xe9), warm(0xf6, 0x74, 0x00), green(0x27, 0xae, 0x60);
    // Boxes are placed as fractions of the size. At 220 by 200 the top box starts at (79.2, 20)
    // and is 61.6 by 30.
    const Box boxes[] = {
        {QRectF(w * 0.36, h * 0.10, w * 0.28, h * 0.15), paper},
        {QRectF(w * 0.08, h * 0.38, w * 0.26, h * 0.14), accent},
        {QRectF(w * 0.66, h * 0.38, w * 0.26, h * 0.14), warm},
        {QRectF(w * 0.38, h * 0.56, w * 0.24, h * 0.13), green},
    };
    QPen link(QColor(255, 255, 255, 200), 2);
    p.setPen(link);
    const QPointF top = boxes[0].r.center();
    // Each link runs from the bottom middle of the top box to the top middle of another box. Both
    // control points sit at half height, so every curve leaves and arrives vertically.
    for (int i = 1; i < 4; ++i) {
        QPainterPath path(QPointF(top.x(), boxes[0].r.bottom()));
        const QPointF to(boxes[i].r.center().x(), boxes[i].r.top());
        path.cubicTo(QPointF(path.currentPosition().x(), (path.currentPosition().y() + to.y()) / 2),
                     QPointF(to.x(), (path.currentPosition().y() + to.y()) / 2), to);
        // With no brush, the curved path is stroked but not filled.
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    // Each box gets a shadow offset by (2, 3), then its fill with a darker border, then two text
    // strokes. The second stroke is shorter, with 35% cut from the right against 20%.
    for (const Box& b : boxes) {
        p.setPen(QPen(QColor(0, 0, 0, 60), 1));
        p.setBrush(QColor(0, 0, 0, 50));
        p.drawRoundedRect(b.r.translated(2, 3), 6, 6);
        p.setBrush(b.fill);
        p.setPen(QPen(b.fill.darker(130), 1));
        p.drawRoundedRect(b.r, 6, 6);
        p.setPen(QPen(b.fill == paper ? QColor(0x23, 0x26, 0x29) : paper, 1.5));
        const qreal y = b.r.center().y();
        p.drawLine(QPointF(b.r.left() + b.r.width() * 0.2, y - 3), QPointF(b.r.right() - b.r.width() * 0.2, y - 3));
        p.drawLine(QPointF(b.r.left() + b.r.width() * 0.2, y + 4), QPointF(b.r.right() - b.r.width() * 0.35, y + 4));
    }
    // The timeline: months along a row, one marked.
    const qreal ty = h * 0.84;
    p.setPen(QPen(QColor(255, 255, 255, 180), 2));
    p.drawLine(QPointF(w * 0.08, ty), QPointF(w * 0.92, ty));
    // Six dots are spaced w·0.84/5 apart from 8% to 92% of the width. At w = 220 the step is
    // 36.96, and the marked dot 3 sits at x = 128.48, larger and in the warm colour.
    for (int m = 0; m < 6; ++m) {
        const qreal x = w * 0.08 + m * (w * 0.84 / 5);
        p.setBrush(m == 3 ? warm : paper);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(x, ty), m == 3 ? 6 : 4, m == 3 ? 6 : 4);
    }
    p.setPen(QPen(QColor(255, 255, 255, 120), 1, Qt::DashLine));
    // The dashed line ends 6 above the row, at the top edge of the marked dot, whose radius is 6.
    p.drawLine(QPointF(boxes[3].r.center().x(), boxes[3].r.bottom()), QPointF(w * 0.08 + 3 * (w * 0.84 / 5), ty - 6));
    return pm;
}

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& text = {})
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}
}

frmSplash::frmSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    // Closing only hides the window. Destruction goes through Unload.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowIcon(ProgramIcon());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xf7, 0xf8, 0xfa));
    pal.setColor(QPalette::WindowText, QColor(0x23, 0x26, 0x29));
    setPalette(pal);

    Picture1 = NewLabel(this, QStringLiteral("Picture1"));
    const QSize pictureSize(220, 200);
    // The picture is painted once, at the device pixel ratio the widget has during construction.
    Picture1->setPixmap(SplashPicture(pictureSize, devicePixelRatioF()));
    Picture1->setFixedSize(pictureSize);

    Label1 = NewLabel(this, QStringLiteral("Label1"), QStringLiteral("Quillmere"));
    QFont titleFont = Label1->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2.2);
    titleFont.setBold(true);
    Label1->setFont(titleFont);
    Label2 = NewLabel(this, QStringLiteral("Label2"), QStringLiteral("Maps of ideas, plans and time"));
    Label5 = NewLabel(this, QStringLiteral("Label5"), VersionText());
    Label6 = NewLabel(this, QStringLiteral("Label6"), LegalCopyright());
    Label6->setWordWrap(true);
    QFont small = Label6->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    Label6->setFont(small);
    Label6->setForegroundRole(QPalette::PlaceholderText);
    Image1 = NewLabel(this, QStringLiteral("Image1"));
    Image2 = NewLabel(this, QStringLiteral("Image2"));
    Image1->hide();
    Image2->hide();
    lblDoing = NewLabel(this, QStringLiteral("lblDoing"));
    lblDoing->setFont(small);
    lblDoing->setForegroundRole(QPalette::PlaceholderText);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addStretch(1);
    texts->addWidget(Image2);
    texts->addWidget(Label1);
    texts->addWidget(Label2);
    texts->addSpacing(10);
    texts->addWidget(Label5);
    texts->addStretch(2);
    texts->addWidget(Image1);
    texts->addWidget(Label6);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(17, 0, 0, 0);
    body->setSpacing(24);
    body->addWidget(Picture1, 0, Qt::AlignTop);
    body->addLayout(texts, 1);

    // lblDoing keeps to the bottom-left corner, 50 twips (about 3 pixels) in from both edges.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(3, 20, 20, 3);
    outer->addLayout(body, 1);
    outer->addSpacing(8);
    outer->addWidget(lblDoing);

    // The window is fixed at 560 by 290, or larger when the layout asks for more, and is centred
    // on the primary screen's free area. With no screen it keeps its default position.
    setFixedSize(QSize(560, 290).expandedTo(sizeHint()));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // This runs last because Form_Load writes to labels made above.
    RunHandler(QStringLiteral("frmSplash"), QStringLiteral("Form_Load"), [this] { Form_Load(); });
}

frmSplash::~frmSplash() = default;

void frmSplash::Form_Load()
{
    // Without Splash.jpg, the constructor's texts stay and both pictures stay hidden.
    if (!FileExists(AppFile(QStringLiteral("Splash.jpg"))))
        return;
    Label1->setText(sTitle);
    Label5->setText(VersionText());
    Label6->setText(LegalCopyright());
    const auto picture = [&](QLabel* label, const QString& name) {
        // A picture that cannot be read, a named pipe or a device among them, is left out.
        QPixmap pm;
        // Only AppError is caught. It leaves pm null, which hides the label. Any other exception
        // passes on.
        try {
            pm = QPixmap::fromImage(CanvasPicture::fromFile(AppFile(name)).image());
        } catch (const AppError&) {
        }
        label->setPixmap(pm);
        // A hidden label takes no room in the box layout, so the column closes up around it.
        label->setVisible(!pm.isNull());
    };
    picture(Image1, QStringLiteral("images/twomen.jpg"));
    picture(Image2, QStringLiteral("images/LOGO.jpg"));
}

frmSplash* frmSplash::Load()
{
    if (!TheSplash)
        TheSplash = new frmSplash;
    return TheSplash;
}

frmSplash* frmSplash::Loaded() { return TheSplash; }

// Deleting a null pointer does nothing, so Unload with no splash has no effect.
void frmSplash::Unload() { delete TheSplash.data(); }

void frmSplash::SetStatus(const QString& text)
{
    frmSplash* splash = Load();
    splash->lblDoing->setText(text);
    // repaint paints at once. The event pass that follows lets pending paint and timer events run
    // but holds back clicks and keys during loading.
    splash->lblDoing->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
