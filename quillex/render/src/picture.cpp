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
#include <vector>

#include "pngstream.h"
#include "quillex/engine/curve.h"
#include "quillex/engine/drawing.h"
#include "quillex/render/contrast.h"
#include "quillex/render/pens.h"
#include "quillex/render/render.h"
#include "safewrite/atomicfile.h"
#include "svgstream.h"
#include "textlayout.h"

namespace quillex::render {

namespace {

using engine::Index;

// The pen a vector sink strokes with: its colour, width and dashes in pixels (signed as a
// linetype's: positive drawn, negative a gap, 0 a dot; empty: continuous).
struct VectorPen {
    QRgb colour = 0xff000000;
    int width = 1;
    std::vector<double> dashes;
    bool operator==(const VectorPen&) const = default;
};

// Walks what the host's renderer draws, as paths and texts, for a vector sink: every drawn
// graphic with its children in the pens their styles resolve to, segments whose end vertex has
// its pen down, curves as the chords the renderer draws, texts from their first vertex.
template <class Sink>
class VectorWalk {
  public:
    VectorWalk(const engine::Drawing& d, const engine::View& v, Sink& sink, QRgb foreground)
        : d_(d),
          projection_(v.projection()),
          map_(v.mapping()),
          sink_(sink),
          pens_(d, {.colour7 = foreground, .lineweights = drawingShowsLineweights(d)}) {}

    void all() {
        for (Index g : d_.children(engine::Container::topLevel())) graphic(g, nullptr);
        sink_.flush();
    }

  private:
    QPointF at(engine::Point3 p) const {
        const engine::ViewPoint v = projection_.toView(p);
        const engine::WindowPoint w = map_.toWindow(v.x, v.y);
        return {w.x, w.y};
    }
    static bool finite(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

    VectorPen vectorPen(const Pen& pen) const {
        VectorPen v{.colour = pen.colour, .width = pen.width, .dashes = {}};
        const double scale = pen.linetypeScale * map_.scale;
        double period = 0;
        for (const double dash : pen.dashes) period += std::abs(dash) * scale;
        // As on the screen: dashes finer than a few pixels make a continuous line.
        if (period >= 3.0 && std::isfinite(period))
            for (const double dash : pen.dashes) v.dashes.push_back(dash * scale);
        return v;
    }

    void graphic(Index g, const Pen* holder) {
        const engine::GraphicRecord& r = d_.record(g);
        if (!r.drawn()) return;
        const Pen pen = holder ? pens_.of(g, *holder) : pens_.of(g);
        if (!pen.drawn) return;
        sink_.setPen(vectorPen(pen));
        if (r.type == engine::kTypeText) {
            text(g, pen.colour);
        } else if (r.curved()) {
            points_.clear();
            engine::tessellate(*d_.curve(g), d_.vertices(g), 0.25 / map_.scale, points_);
            bool open = false;
            for (const engine::Point3& p : points_) {
                const QPointF q = at(p);
                if (!finite(q)) {
                    open = false;
                    continue;
                }
                open ? sink_.lineTo(q) : sink_.moveTo(q);
                open = true;
            }
            sink_.endPath();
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
        for (Index c : d_.children(engine::Container::graphic(g))) graphic(c, &pen);
    }

    // A text through its layout: each run as text, selectable in a viewer.
    void text(Index g, QRgb colour) {
        if (d_.vertexCount(g) == 0) return;
        const QPointF q = at(d_.vertex(g, 0));
        if (!finite(q)) return;
        layOut(d_, g, layout_);
        const double s = map_.scale;
        const double cs = std::cos(layout_.rotation), sn = std::sin(layout_.rotation);
        for (const TextRun& run : layout_.runs) {
            const double capPixels = run.height * s;
            if (!(capPixels > 0) || capPixels > 1e5) continue;
            const SizedFont f = sizedFont(run, capPixels);
            QTransform t = QTransform::fromTranslate(q.x() + (run.x * cs - run.y * sn) * s,
                                                     q.y() - (run.x * sn + run.y * cs) * s);
            if (layout_.rotation != 0) t.rotate(-layout_.rotation * 180 / std::numbers::pi);
            if (run.slant != 0) t.shear(-run.slant, 0);
            if (f.scale != 1 || run.widthFactor != 1) t.scale(f.scale * run.widthFactor, f.scale);
            sink_.text(t, f.font, run.text, runColour(run, colour, pens_.options().colour7, false));
        }
    }

    const engine::Drawing& d_;
    const engine::Projection projection_;
    const engine::WindowMapping map_;
    Sink& sink_;
    Pens pens_;
    std::vector<engine::Point3> points_;  // of the curve being drawn
    TextLayout layout_;                   // of the text being drawn
};

// Paths and texts drawn with a painter. Consecutive paths in one pen go to the painter as one
// (a PDF writer's cost is per path drawn far more than per line in it).
class PainterSink {
  public:
    explicit PainterSink(QPainter& p) : p_(p) {
        p_.setBrush(Qt::NoBrush);
        p_.setRenderHint(QPainter::Antialiasing);
    }
    void setPen(const VectorPen& pen) {
        if (pen == pen_ && started_) return;
        flush();
        pen_ = pen;
        started_ = true;
        QPen q(QColor::fromRgba(pen.colour), pen.width <= 1 ? 0 : pen.width);
        q.setCosmetic(true);
        if (!pen.dashes.empty()) {
            // Qt takes dash and gap lengths in pairs, in pen widths; a dot is a pixel long.
            const double w = std::max(1, pen.width);
            QList<qreal> pattern;
            for (const double dash : pen.dashes) {
                const bool drawn = dash >= 0;
                const double length = std::max(drawn ? 1.0 : 0.0, std::abs(dash)) / w;
                if (!pattern.empty() && (pattern.size() % 2 == 1) == drawn)
                    pattern.back() += length;
                else if (pattern.empty() && !drawn)
                    pattern << 0 << length;
                else
                    pattern << length;
            }
            if (pattern.size() % 2 == 1) pattern << 0;
            q.setDashPattern(pattern);
            q.setCapStyle(Qt::FlatCap);
        }
        p_.setPen(q);
    }
    void moveTo(QPointF q) { path_.moveTo(q); }
    void lineTo(QPointF q) {
        path_.lineTo(q);
        if (++elements_ >= kMostElements) flush();
    }
    // Dashed paths go one by one, so that each starts its pattern afresh.
    void endPath() {
        if (!pen_.dashes.empty()) flush();
    }
    void flush() {
        if (!path_.isEmpty()) p_.drawPath(path_);
        path_.clear();
        elements_ = 0;
    }
    void text(const QTransform& t, const QFont& font, const QString& text, QRgb colour) {
        flush();
        p_.save();
        p_.setTransform(t, true);
        p_.setFont(font);
        p_.setPen(QColor::fromRgba(colour));
        p_.drawText(QPointF(0, 0), text);
        p_.restore();
    }

  private:
    static constexpr int kMostElements = 4096;
    QPainter& p_;
    QPainterPath path_;
    VectorPen pen_;
    bool started_ = false;
    int elements_ = 0;
};

// Texts in the application's font, as a painter draws them.
class SvgSink {
  public:
    explicit SvgSink(SvgStream& svg) : svg_(svg) {}
    void setPen(const VectorPen& pen) {
        if (pen == pen_ && started_) return;
        started_ = true;
        pen_ = pen;
        // SVG dashes alternate drawn and gap from a drawn one; a dot is drawn as a pixel.
        std::vector<double> dashes;
        for (const double dash : pen.dashes) {
            const bool drawn = dash >= 0;
            const double length = std::max(drawn ? 1.0 : 0.0, std::abs(dash));
            if (!dashes.empty() && (dashes.size() % 2 == 1) == drawn)
                dashes.back() += length;
            else if (dashes.empty() && !drawn)
                dashes = {0, length};
            else
                dashes.push_back(length);
        }
        if (dashes.size() % 2 == 1) dashes.push_back(0);
        svg_.setStroke(QColor::fromRgba(pen.colour), pen.width, dashes);
    }
    void moveTo(QPointF q) { svg_.moveTo(q); }
    void lineTo(QPointF q) { svg_.lineTo(q); }
    void endPath() { svg_.endPath(); }
    void flush() {}
    void text(const QTransform& t, const QFont& font, const QString& text, QRgb colour) {
        svg_.text(t, font, QColor::fromRgba(colour), text);
    }

  private:
    SvgStream& svg_;
    VectorPen pen_;
    bool started_ = false;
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
    VectorWalk(d, view(d), sink, foreground.rgba()).all();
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
    PainterSink sink(p);
    VectorWalk(d, view(d), sink, foreground.rgba()).all();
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
