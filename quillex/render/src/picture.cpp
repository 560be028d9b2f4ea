#include "quillex/render/picture.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "pngstream.h"
#include "quillex/engine/drawing.h"
#include "quillex/render/contrast.h"
#include "quillex/render/render.h"
#include "safewrite/atomicfile.h"
#include "svgstream.h"

namespace quillex::render {

namespace {

using engine::Index;

// Walks what the host's renderer draws, as paths and texts, for a vector sink: every drawn
// graphic with its children, segments whose end vertex has its pen down, texts from their first
// vertex.
template <class Sink>
class VectorWalk {
  public:
    VectorWalk(const engine::Drawing& d, const engine::View& v, Sink& sink)
        : d_(d), projection_(v.projection()), map_(v.mapping()), sink_(sink) {}

    void all() {
        for (Index g : d_.children(engine::Container::topLevel())) graphic(g);
    }

  private:
    QPointF at(engine::Point3 p) const {
        const engine::ViewPoint v = projection_.toView(p);
        const engine::WindowPoint w = map_.toWindow(v.x, v.y);
        return {w.x, w.y};
    }
    static bool finite(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

    void graphic(Index g) {
        const engine::GraphicRecord& r = d_.record(g);
        if (!r.drawn()) return;
        if (r.type == engine::kTypeText) {
            text(g);
        } else if (r.vertexCount > 1) {
            bool open = false;
            for (std::uint32_t i = 0; i < r.vertexCount; ++i) {
                const QPointF q = at(d_.vertex(g, i));
                if (!finite(q)) {
                    open = false;
                    continue;
                }
                if (open && (d_.vertexFlags(g, i) & engine::vertexflag::kPenDown))
                    sink_.lineTo(q);
                else
                    sink_.moveTo(q);
                open = true;
            }
            sink_.endPath();
        }
        for (Index c : d_.children(engine::Container::graphic(g))) graphic(c);
    }

    void text(Index g) {
        const engine::GraphicExtra* x = d_.extra(g);
        if (x == nullptr || x->text.empty() || d_.vertexCount(g) == 0) return;
        const double size = x->textHeight * map_.scale;
        const QPointF q = at(d_.vertex(g, 0));
        if (!(size > 0) || size > 1e5 || !finite(q)) return;
        sink_.text(q, std::max(1, static_cast<int>(std::lround(size))),
                   -x->rotation * 180.0 / std::numbers::pi, QString::fromStdString(x->text));
    }

    const engine::Drawing& d_;
    const engine::Projection projection_;
    const engine::WindowMapping map_;
    Sink& sink_;
};

// Paths and texts drawn with a painter.
class PainterSink {
  public:
    PainterSink(QPainter& p, QColor ink) : p_(p) {
        QPen pen(ink, 0);
        pen.setCosmetic(true);
        p_.setPen(pen);
        p_.setBrush(Qt::NoBrush);
        p_.setRenderHint(QPainter::Antialiasing);
    }
    void moveTo(QPointF q) { path_.moveTo(q); }
    void lineTo(QPointF q) { path_.lineTo(q); }
    void endPath() {
        p_.drawPath(path_);
        path_.clear();
    }
    void text(QPointF at, int pixelSize, double degrees, const QString& text) {
        QFont font = p_.font();
        font.setPixelSize(pixelSize);
        p_.setFont(font);
        p_.save();
        p_.translate(at);
        if (degrees != 0) p_.rotate(degrees);
        p_.drawText(QPointF(0, 0), text);
        p_.restore();
    }

  private:
    QPainter& p_;
    QPainterPath path_;
};

// Texts in the application's font, as a painter draws them.
class SvgSink {
  public:
    explicit SvgSink(SvgStream& svg) : svg_(svg), family_(QGuiApplication::font().family()) {}
    void moveTo(QPointF q) { svg_.moveTo(q); }
    void lineTo(QPointF q) { svg_.lineTo(q); }
    void endPath() { svg_.endPath(); }
    void text(QPointF at, int pixelSize, double degrees, const QString& text) {
        svg_.text(at, pixelSize, degrees, family_, text);
    }

  private:
    SvgStream& svg_;
    QString family_;
};

// By default the picture fits a full HD screen in the shape of what it shows.
constexpr QSize kDefaultBounds{1920, 1080};

// The other side of a picture of the shape (height / width) with one side given.
int follow(double shape, int given) {
    const double n = std::round(given * shape);
    if (!(n >= 1)) return 1;
    return static_cast<int>(std::min(n, static_cast<double>(Picture::kLargestSide)));
}

// The new file as a device: the picture goes into it as it is encoded, not first into memory.
class NewFileDevice final : public QIODevice {
  public:
    explicit NewFileDevice(safewrite::AtomicFile& file) : file_(file) {
        open(QIODevice::WriteOnly);
    }
    // What the file system refused, when it did.
    const std::string& failure() const noexcept { return failure_; }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        try {
            file_.write({data, static_cast<std::size_t>(size)});
            return size;
        } catch (const safewrite::Error& e) {
            failure_ = e.what();
            return -1;
        }
    }

  private:
    safewrite::AtomicFile& file_;
    std::string failure_;
};

}  // namespace

std::optional<PictureKind> pictureKindOf(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"png") return PictureKind::Png;
    if (suffix == u"svg") return PictureKind::Svg;
    if (suffix == u"pdf") return PictureKind::Pdf;
    return std::nullopt;
}

engine::View Picture::view(const engine::Drawing& d) const {
    engine::View v;
    v.space = space.value_or(d.tileMode());
    v.pixelWidth = pixels.width();
    v.pixelHeight = pixels.height();
    v.rect = rect;
    return v;
}

void Picture::fitPixels(QSize requested) {
    const double shape = rect.height / rect.width;
    if (requested.width() == 0) {
        const double bounds = static_cast<double>(kDefaultBounds.height()) / kDefaultBounds.width();
        pixels = shape <= bounds
                     ? QSize(kDefaultBounds.width(), follow(shape, kDefaultBounds.width()))
                     : QSize(follow(1 / shape, kDefaultBounds.height()), kDefaultBounds.height());
    } else if (requested.height() == 0) {
        pixels = QSize(requested.width(), follow(shape, requested.width()));
    } else {
        pixels = requested;
    }
}

engine::ViewRect Picture::extents(const engine::Drawing& d) const {
    engine::View v = view(d);
    v.fit(d.viewExtents(v.projection()));
    return v.rect;
}

bool Picture::png(const engine::Drawing& d, QIODevice& out) const {
    const QImage::Format format =
        background.alpha() < 255 ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    // Drawn in bands of about this size, each one encoded before the next is drawn; but in no
    // more bands than this, since each band passes over the drawing's lines again.
    constexpr int kBandBytes = 512 << 10;
    constexpr int kMostBands = 64;
    const int rows = std::clamp(std::max(kBandBytes / (pixels.width() * 4),
                                         (pixels.height() + kMostBands - 1) / kMostBands),
                                1, pixels.height());
    QImage band(pixels.width(), rows, format);
    if (band.isNull()) return false;
    RenderOptions options;
    options.background = background.rgba();
    options.foreground = foreground.rgba();
    options.selection = selectionOn(background.rgb(), foreground.rgb());
    // 96 dots per inch, a screen's, as the pictures have always said.
    constexpr int kDotsPerMeter = 3780;
    PngStream png(out, pixels, format, kDotsPerMeter);
    return renderInBands(
               d, view(d), pixels.height(), band, [&](int, int n) { return png.append(band, n); },
               options) &&
           png.finish();
}

bool Picture::svg(const engine::Drawing& d, const QString& title, QIODevice& out) const {
    SvgStream svg(out, pixels, title, background, foreground);
    SvgSink sink(svg);
    VectorWalk(d, view(d), sink).all();
    return svg.finish();
}

bool Picture::pdf(const engine::Drawing& d, const QString& title, QIODevice& out) const {
    {
        // One point per pixel: the page is the picture's size at 72 dots per inch.
        QPdfWriter pdf(&out);
        pdf.setTitle(title);
        pdf.setResolution(72);
        pdf.setPageSize(
            QPageSize(QSizeF(pixels), QPageSize::Point, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&pdf);
        if (!p.isActive()) return false;
        paint(d, p);
    }
    return true;
}

void Picture::paint(const engine::Drawing& d, QPainter& p) const {
    if (background.alpha() > 0) p.fillRect(QRect(QPoint(0, 0), pixels), background);
    PainterSink sink(p, foreground);
    VectorWalk(d, view(d), sink).all();
}

void Picture::write(const engine::Drawing& d, PictureKind kind, const std::string& path,
                    const QString& title) const {
    try {
        safewrite::AtomicFile file(path);
        NewFileDevice device(file);
        const bool drawn = kind == PictureKind::Png   ? png(d, device)
                           : kind == PictureKind::Svg ? svg(d, title, device)
                                                      : pdf(d, title, device);
        if (!device.failure().empty()) throw PictureError(device.failure());
        if (!drawn) throw PictureError("cannot draw \"" + path + "\"");
        file.commit();
    } catch (const safewrite::Error& e) {
        throw PictureError(e.what());
    }
}

}  // namespace quillex::render
