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

#include "areas.h"
#include "pictures.h"
#include "pngstream.h"
#include "quillex/engine/curve.h"
#include "quillex/engine/drawing.h"
#include "quillex/engine/fill.h"
#include "quillex/engine/reference.h"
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
    VectorWalk(const engine::Drawing& d, const engine::View& v, Sink& sink, QRgb foreground,
               std::function<bool(Index)> shows = {})
        : d_(d),
          projection_(v.projection()),
          map_(v.mapping()),
          sink_(sink),
          pens_(d, {.colour7 = foreground, .lineweights = drawingShowsLineweights(d)}),
          shows_(std::move(shows)) {}

    void all() {
        for (Index g : d_.children(engine::Container::topLevel()))
            if (!shows_ || shows_(g)) graphic(g, nullptr);
        sink_.flush();
    }

  private:
    QPointF at(engine::Point3 p) const {
        const engine::ViewPoint v = projection_.toView(placing_ ? placement_.apply(p) : p);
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
        own(g, pen);
        for (Index c : d_.children(engine::Container::graphic(g))) graphic(c, &pen);
    }

    // The graphics a block reference draws, each through its placement, with the pens the
    // reference lends them.
    void placed(Index g, const Pen& pen) {
        placing_ = true;
        d_.forEachPlaced(g, [&](Index h, const engine::Placement& p, Index byBlock) {
            placement_ = p;
            const Pen holder = byBlock == g ? pen : pens_.of(byBlock, pen);
            const Pen inner = pens_.of(h, holder);
            if (inner.drawn) own(h, inner);
        });
        placing_ = false;
        placement_ = {};
    }

    // Chords within a quarter pixel, through the placement being drawn.
    double tolerance() const { return 0.25 / (map_.scale * (placing_ ? placement_.stretch() : 1)); }

    // What the graphic itself draws with its pen, without its children.
    void own(Index g, const Pen& pen) {
        const engine::GraphicRecord& r = d_.record(g);
        if (r.vertexCount == 1 && d_.reference(g)) {
            placed(g, pen);
            return;
        }
        sink_.setPen(vectorPen(pen));
        if (r.type == engine::kTypeText) {
            text(g, pen.colour);
        } else if (r.curved() && d_.curve(g)->kind == engine::CurveKind::Fill) {
            fill(g, pen.colour);
        } else if (r.curved()) {
            const engine::Curve& k = *d_.curve(g);
            // Widths filled, the centre line drawn over them (as in the window).
            if (hasWidths(k)) area(widthPieces(k, d_.vertices(g), tolerance()), pen.colour);
            points_.clear();
            engine::tessellate(k, d_.vertices(g), tolerance(), points_);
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
            if (filledCorners(d_, g))
                area({{d_.vertex(g, 0), d_.vertex(g, 1), d_.vertex(g, 2), d_.vertex(g, 3)}},
                     pen.colour);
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
    }

    // A text through its layout: each run as text, selectable in a viewer.
    void text(Index g, QRgb colour) {
        if (d_.vertexCount(g) == 0) return;
        const QPointF q = at(d_.vertex(g, 0));
        if (!finite(q)) return;
        layOut(d_, g, layout_);
        double s = map_.scale, rotation = layout_.rotation;
        if (placing_) {
            // Placed by a reference, a text turns with it and grows with its scale across it.
            const engine::Point3 along =
                placement_.vector({std::cos(rotation), std::sin(rotation), 0});
            const engine::Point3 up =
                placement_.vector({-std::sin(rotation), std::cos(rotation), 0});
            rotation = std::atan2(along.y, along.x);
            s *= std::hypot(up.x, up.y);
        }
        const double cs = std::cos(rotation), sn = std::sin(rotation);
        for (const TextRun& run : layout_.runs) {
            const double capPixels = run.height * s;
            if (!(capPixels > 0) || capPixels > 1e5) continue;
            const SizedFont f = sizedFont(run, capPixels);
            QTransform t = QTransform::fromTranslate(q.x() + (run.x * cs - run.y * sn) * s,
                                                     q.y() - (run.x * sn + run.y * cs) * s);
            if (rotation != 0) t.rotate(-rotation * 180 / std::numbers::pi);
            if (run.slant != 0) t.shear(-run.slant, 0);
            if (f.scale != 1 || run.widthFactor != 1) t.scale(f.scale * run.widthFactor, f.scale);
            sink_.text(t, f.font, run.text, runColour(run, colour, pens_.options().colour7, false));
        }
    }

    // Rings turned alike filled as one area (their union, as the sinks fill even-odd).
    void area(const std::vector<std::vector<engine::Point3>>& rings, QRgb colour) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        for (const auto& ring : rings) {
            QPolygonF polygon;
            for (const engine::Point3& p : ring)
                if (const QPointF q = at(p); finite(q)) polygon << q;
            if (polygon.size() < 3) continue;
            path.addPolygon(polygon);
            path.closeSubpath();
        }
        if (!path.isEmpty()) sink_.area(path.simplified(), false, colour);
    }

    // A solid fill or a wipeout as an area (even-odd), a pattern as its lines, an image as
    // its picture.
    void fill(Index g, QRgb colour) {
        const engine::Curve& k = *d_.curve(g);
        if (!k.fill.fill) return;
        const engine::Fill& f = *k.fill.fill;
        const auto rings = engine::fillRings(f, d_.vertices(g), tolerance());
        if (rings.empty()) return;
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        for (const auto& ring : rings) {
            path.moveTo(at(ring[0]));
            for (std::size_t i = 1; i < ring.size(); ++i) path.lineTo(at(ring[i]));
            path.closeSubpath();
        }
        if (f.kind == engine::FillKind::Image) {
            const QImage* image = pictureOf(d_.path(), f.file);
            if (image && f.pixelsWide > 0 && f.pixelsHigh > 0) {
                const engine::Point3 top = f.origin + f.v * f.pixelsHigh;
                const QPointF o = at(top);
                const QPointF x = at(top + f.u * (f.pixelsWide / image->width())) - o;
                const QPointF y = at(top - f.v * (f.pixelsHigh / image->height())) - o;
                sink_.picture(*image, QTransform(x.x(), x.y(), y.x(), y.y(), o.x(), o.y()), path);
                return;
            }
            // Not found: its frame.
            for (const QPolygonF& ring : path.toSubpathPolygons()) {
                sink_.moveTo(ring.front());
                for (const QPointF& q : ring) sink_.lineTo(q);
                sink_.endPath();
            }
            return;
        }
        points_.clear();
        if (f.kind == engine::FillKind::Wipeout || f.solid ||
            !engine::patternPieces(f, rings, points_, std::size_t{1} << 20)) {
            sink_.area(path, f.kind == engine::FillKind::Wipeout, colour);
            return;
        }
        for (std::size_t i = 0; i + 1 < points_.size(); i += 2) {
            sink_.moveTo(at(points_[i]));
            sink_.lineTo(at(points_[i + 1]));
        }
        sink_.endPath();
    }

    const engine::Drawing& d_;
    const engine::Projection projection_;
    const engine::WindowMapping map_;
    Sink& sink_;
    Pens pens_;
    std::function<bool(Index)> shows_;
    std::vector<engine::Point3> points_;  // of the curve being drawn
    // While a block reference is drawn: where it places the graphic being drawn.
    engine::Placement placement_;
    bool placing_ = false;
    TextLayout layout_;  // of the text being drawn
};

// Paths and texts drawn with a painter. Consecutive paths in one pen go to the painter as one
// (a PDF writer's cost is per path drawn far more than per line in it).
class PainterSink {
  public:
    PainterSink(QPainter& p, QColor background) : p_(p), background_(background) {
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

    // An area filled in its colour or, a mask, in the background's.
    void area(const QPainterPath& path, bool mask, QRgb colour) {
        flush();
        p_.fillPath(path, mask ? background_ : QColor::fromRgba(colour));
    }
    void picture(const QImage& image, const QTransform& place, const QPainterPath& frame) {
        flush();
        p_.save();
        p_.setClipPath(frame, Qt::IntersectClip);
        p_.setTransform(place, true);
        p_.drawImage(QPointF(0, 0), image);
        p_.restore();
    }
    void clip(const QRectF& r) {
        flush();
        p_.save();
        p_.setClipRect(r, Qt::IntersectClip);
    }
    void unclip() {
        flush();
        p_.restore();
    }

  private:
    static constexpr int kMostElements = 4096;
    QPainter& p_;
    QColor background_;
    QPainterPath path_;
    VectorPen pen_;
    bool started_ = false;
    int elements_ = 0;
};

// Texts in the application's font, as a painter draws them.
class SvgSink {
  public:
    SvgSink(SvgStream& svg, QColor background) : svg_(svg), background_(background) {}
    void area(const QPainterPath& path, bool mask, QRgb colour) {
        svg_.area(path, mask ? background_ : QColor::fromRgba(colour));
    }
    // An SVG of vectors holds no pictures: the frame.
    void picture(const QImage&, const QTransform&, const QPainterPath& frame) {
        for (const QPolygonF& ring : frame.toSubpathPolygons()) {
            svg_.moveTo(ring.front());
            for (const QPointF& q : ring) svg_.lineTo(q);
            svg_.endPath();
        }
    }
    void clip(const QRectF& r) { svg_.beginClip(r); }
    void unclip() { svg_.endClip(); }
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
    QColor background_;
    VectorPen pen_;
    bool started_ = false;
};

// The layout a top-level graphic belongs to: its "Layout" property, empty for the model's.
std::string_view layoutOf(const engine::Drawing& d, Index g) {
    const engine::GraphicExtra* x = d.extra(g);
    const engine::Property* p = x ? x->properties.get("Layout") : nullptr;
    return p && p->value.type() == engine::Value::Type::String
               ? std::string_view(p->value.asString())
               : std::string_view();
}

// The view of the model a viewport shows, over the whole picture: the model at the viewport's
// scale, its view centre where the viewport's centre is; `frame` gets the viewport's pixels.
engine::View throughViewport(const engine::View& paper, const engine::Viewport& vp, QRectF& frame) {
    const engine::WindowMapping m = paper.mapping();
    const engine::WindowPoint a =
        m.toWindow(vp.centre.x - vp.width / 2, vp.centre.y + vp.height / 2);
    const engine::WindowPoint b =
        m.toWindow(vp.centre.x + vp.width / 2, vp.centre.y - vp.height / 2);
    frame = QRectF(QPointF(a.x, a.y), QPointF(b.x, b.y)).normalized();
    const double s = m.scale * vp.scale();  // pixels per model unit
    engine::View v;
    v.space = engine::SpaceMode::Model;
    v.pixelWidth = paper.pixelWidth;
    v.pixelHeight = paper.pixelHeight;
    v.rect = {vp.viewCentre.x - frame.center().x() / s, vp.viewCentre.y + frame.center().y() / s,
              paper.pixelWidth / s, paper.pixelHeight / s};
    return v;
}

// The model through each viewport of the layout, each clipped to its frame.
template <class Sink>
void viewports(const engine::Drawing& d, const engine::View& paper, const engine::Layout& layout,
               Sink& sink, QRgb foreground) {
    for (const engine::Viewport& vp : layout.viewports) {
        if (!(vp.scale() > 0)) continue;
        QRectF frame;
        const engine::View model = throughViewport(paper, vp, frame);
        sink.clip(frame);
        VectorWalk(d, model, sink, foreground, [&](Index g) {
            return layoutOf(d, g).empty();
        }).all();
        sink.unclip();
    }
}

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

const engine::Layout* Picture::shownLayout(const engine::Drawing& d, bool& apart) const {
    apart = !d.layouts().empty();
    if (!layout.empty()) return d.findLayout(layout);
    if (!apart) return nullptr;
    for (const Index g : d.children(engine::Container::topLevel()))
        if (layoutOf(d, g).empty()) return nullptr;
    return &d.layouts().front();  // no model graphics: the first layout
}

std::function<bool(engine::Index)> Picture::shows(const engine::Drawing& d) const {
    bool apart = false;
    if (const engine::Layout* l = shownLayout(d, apart))
        return [&d, block = l->block](Index g) { return layoutOf(d, g) == block; };
    if (apart) return [&d](Index g) { return layoutOf(d, g).empty(); };
    return {};
}

engine::View Picture::view(const engine::Drawing& d) const {
    engine::View v;
    bool apart = false;
    v.space = shownLayout(d, apart) ? engine::SpaceMode::Paper : space.value_or(d.tileMode());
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
    const auto shown = shows(d);
    if (!shown) {
        v.fit(d.viewExtents(v.projection()));
        return v.rect;
    }
    // Of a drawing whose layouts are apart: the graphics shown, and the viewports.
    const engine::Projection projection = v.projection();
    engine::ViewBox box;
    auto add = [&](engine::Point3 p) {
        const engine::ViewPoint q = projection.toView(p);
        box.add(q.x, q.y);
    };
    for (const Index g : d.children(engine::Container::topLevel())) {
        if (!d.record(g).drawn() || !shown(g)) continue;
        const engine::Box3 b = d.extents(g);
        if (b.empty()) continue;
        for (int k = 0; k < 8; ++k)
            add({k & 1 ? b.max.x : b.min.x, k & 2 ? b.max.y : b.min.y, k & 4 ? b.max.z : b.min.z});
    }
    bool apart = false;
    if (const engine::Layout* l = shownLayout(d, apart))
        for (const engine::Viewport& vp : l->viewports) {
            add({vp.centre.x - vp.width / 2, vp.centre.y - vp.height / 2, 0});
            add({vp.centre.x + vp.width / 2, vp.centre.y + vp.height / 2, 0});
        }
    v.fit(box);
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
    if ((options.shows = shows(d))) {
        // Layouts apart: drawn whole, the model drawn through each viewport and laid over it.
        QImage image(pixels, QImage::Format_ARGB32);
        if (image.isNull()) return false;
        const engine::View paper = view(d);
        renderView(d, paper, image, options);
        bool apart = false;
        if (const engine::Layout* l = shownLayout(d, apart)) {
            RenderOptions model = options;
            model.background = qRgba(0, 0, 0, 0);
            model.shows = [&d](Index g) { return layoutOf(d, g).empty(); };
            QImage through(pixels, QImage::Format_ARGB32);
            QPainter p(&image);
            for (const engine::Viewport& vp : l->viewports) {
                if (!(vp.scale() > 0)) continue;
                QRectF frame;
                renderView(d, throughViewport(paper, vp, frame), through, model);
                p.save();
                p.setClipRect(frame);
                p.drawImage(QPointF(0, 0), through);
                p.restore();
            }
        }
        const QImage encoded = image.convertToFormat(format);
        return png.append(encoded, encoded.height()) && png.finish();
    }
    return renderInBands(
               d, view(d), pixels.height(), band, [&](int, int n) { return png.append(band, n); },
               options) &&
           png.finish();
}

bool Picture::svg(const engine::Drawing& d, const QString& title, QIODevice& out) const {
    SvgStream svg(out, pixels, title, background, foreground);
    SvgSink sink(svg, background);
    VectorWalk(d, view(d), sink, foreground.rgba(), shows(d)).all();
    bool apart = false;
    if (const engine::Layout* l = shownLayout(d, apart))
        viewports(d, view(d), *l, sink, foreground.rgba());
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
    PainterSink sink(p, background);
    VectorWalk(d, view(d), sink, foreground.rgba(), shows(d)).all();
    bool apart = false;
    if (const engine::Layout* l = shownLayout(d, apart))
        viewports(d, view(d), *l, sink, foreground.rgba());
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
