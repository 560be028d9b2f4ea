/*
 * Writes an SVG document piece by piece to a device while the drawing is being made. The
 * constructor buffers the header, title, background and an opening group that carries the default
 * stroke; paths, areas, clips and texts are appended in call order, which is also their painting
 * order; finish closes the group and the root element. A path is gathered apart in path_ and
 * joined with the attributes setStroke left in strokePaint_ when endPath is called. Failed writes
 * are only remembered, so the caller learns of them from finish.
 */
#include "svgstream.h"

#include <charconv>

namespace quillex::render {

namespace {

// A threshold, not a ceiling: it is tested after an element is appended, so the buffer can pass it
// by that element's length.
constexpr std::size_t kBufferBytes = 64 << 10;

// Text for XML content or a quoted attribute: markup characters and carriage returns escaped,
// and the control characters XML does not allow (which a drawing's texts may hold) left out.
std::string escaped(const QString& s) {
    std::string out;
    for (const char c : s.toUtf8().toStdString()) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\r':  // a reader would take a raw one for a line feed
                out += "&#13;";
                break;
            default:
                // The cast matters where char is signed: the bytes of a multi-byte UTF-8 character
                // would be negative there and be dropped as control characters.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n') out += c;
        }
    }
    return out;
}

// "#rrggbb" and, for a colour not fully opaque, its opacity as the attribute `name`.
std::string paint(QColor c, const char* opacity) {
    // The caller has already written the attribute's opening quote, and the result closes it.
    // Half-transparent red (alpha 128) gives #ff0000" stroke-opacity="0.501961", complete with its
    // last quote.
    std::string s = c.name(QColor::HexRgb).toStdString() + '"';
    if (c.alpha() < 255) s += std::string(" ") + opacity + "=\"" + std::to_string(c.alphaF()) + '"';
    return s;
}

// Six significant digits, as Qt's generator wrote them.
void appendNumber(std::string& out, double v) {
    // Six digits with sign, point and exponent take at most 13 characters, so the conversion
    // cannot run out of room and its error code is not looked at. The decimal point is a full stop
    // in any locale.
    char digits[32];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, v, std::chars_format::general, 6);
    out.append(digits, end.ptr);
}

void appendPoint(std::string& out, QPointF p) {
    appendNumber(out, p.x());
    out += ',';
    appendNumber(out, p.y());
}

}  // namespace

SvgStream::SvgStream(QIODevice& out, QSize size, const QString& title, QColor background,
                     QColor ink)
    : out_(out) {
    const std::string w = std::to_string(size.width()), h = std::to_string(size.height());
    buffer_ = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<svg width=\"";
    // As long on paper as Qt's generator made it: a pixel is a point (72 per inch).
    appendNumber(buffer_, size.width() * 25.4 / 72);
    buffer_ += "mm\" height=\"";
    appendNumber(buffer_, size.height() * 25.4 / 72);
    // The view box stays in pixels, so coordinates are written unscaled: 720 pixels become 254 mm
    // on paper and still span 720 units.
    buffer_ += "mm\" viewBox=\"0 0 " + w + ' ' + h +
               "\" xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" "
               "baseProfile=\"tiny\">\n<title>" +
               escaped(title) + "</title>\n";
    if (background.alpha() > 0)
        buffer_ += "<rect x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" fill=\"" +
                   paint(background, "fill-opacity") + " stroke=\"none\"/>\n";
    // Kept in the very form paint returns, so that setStroke can tell by comparing strings whether
    // a path needs a stroke of its own.
    ink_ = paint(ink, "stroke-opacity");
    buffer_ += "<g fill=\"none\" stroke=\"" + ink_ +
               " stroke-width=\"1\" stroke-linecap=\"square\" stroke-linejoin=\"bevel\">\n";
}

void SvgStream::setStroke(QColor colour, int width, const std::vector<double>& dashes) {
    // Only what differs from the enclosing group's attributes is written. The result serves each
    // path until the next call.
    strokePaint_.clear();
    const std::string stroke = paint(colour, "stroke-opacity");
    if (stroke != ink_) strokePaint_ += " stroke=\"" + stroke;
    // Widths of 1 and below fall back on the group's width of 1.
    if (width > 1) strokePaint_ += " stroke-width=\"" + std::to_string(width) + '"';
    if (!dashes.empty()) {
        // The group's square caps would lengthen each dash by half the width at both ends: at
        // width 1 a dash of 4 and a gap of 2 would show as 5 and 1.
        strokePaint_ += " stroke-linecap=\"butt\" stroke-dasharray=\"";
        for (std::size_t i = 0; i < dashes.size(); ++i) {
            if (i > 0) strokePaint_ += ' ';
            appendNumber(strokePaint_, dashes[i]);
        }
        strokePaint_ += '"';
    }
}

void SvgStream::moveTo(QPointF p) {
    path_ += path_.empty() ? "M" : " M";
    appendPoint(path_, p);
}

void SvgStream::lineTo(QPointF p) {
    path_ += " L";
    appendPoint(path_, p);
    lines_ = true;
}

void SvgStream::endPath() {
    if (lines_) {
        buffer_ += "<path vector-effect=\"non-scaling-stroke\" d=\"";
        buffer_ += path_;
        buffer_ += '"';
        buffer_ += strokePaint_;
        buffer_ += "/>\n";
        flushIfFull();
    }
    // Reset even when nothing was written, or a lone moveTo would lead into the next path.
    path_.clear();
    lines_ = false;
}

void SvgStream::area(const QPainterPath& path, QColor colour) {
    std::string d;
    // Curves arrive here already flattened into straight segments. All rings go into one path
    // element, since the even-odd rule cuts holes only among rings of the same path.
    for (const QPolygonF& ring : path.toSubpathPolygons()) {
        for (qsizetype i = 0; i < ring.size(); ++i) {
            d += i == 0 ? (d.empty() ? "M" : " M") : " L";
            appendPoint(d, ring[i]);
        }
        d += " Z";
    }
    if (d.empty()) return;
    buffer_ += "<path fill-rule=\"evenodd\" stroke=\"none\" fill=\"" +
               paint(colour, "fill-opacity") + " d=\"" + d + "\"/>\n";
    flushIfFull();
}

void SvgStream::beginClip(const QRectF& r) {
    // Numbered from 1 upwards, so that no two clips of a document share an id.
    const std::string id = "clip" + std::to_string(++clips_);
    buffer_ += "<clipPath id=\"" + id + "\"><rect x=\"";
    appendNumber(buffer_, r.x());
    buffer_ += "\" y=\"";
    appendNumber(buffer_, r.y());
    buffer_ += "\" width=\"";
    appendNumber(buffer_, r.width());
    buffer_ += "\" height=\"";
    appendNumber(buffer_, r.height());
    buffer_ += "\"/></clipPath>\n<g clip-path=\"url(#" + id + ")\">\n";
}

void SvgStream::endClip() {
    // Closes the group beginClip opened, so the calls must pair up before finish.
    buffer_ += "</g>\n";
}

void SvgStream::text(const QTransform& t, const QFont& font, QColor fill, const QString& text) {
    buffer_ += "<text transform=\"matrix(";
    // Qt's elements in the order SVG's matrix(a b c d e f) takes them.
    const double m[] = {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
    for (std::size_t i = 0; i < std::size(m); ++i) {
        if (i > 0) buffer_ += ' ';
        appendNumber(buffer_, m[i]);
    }
    buffer_ += ")\" stroke=\"none\" fill=\"" + paint(fill, "fill-opacity");
    // The font needs its size set in pixels: pixelSize() is -1 for one sized in points.
    buffer_ += " font-family=\"" + escaped(font.family()) + "\" font-size=\"" +
               std::to_string(font.pixelSize()) + '"';
    if (font.bold()) buffer_ += " font-weight=\"bold\"";
    if (font.italic()) buffer_ += " font-style=\"italic\"";
    if (font.underline() || font.overline())
        buffer_ += std::string(" text-decoration=\"") + (font.underline() ? "underline" : "") +
                   (font.underline() && font.overline() ? " " : "") +
                   (font.overline() ? "overline" : "") + '"';
    // Without the attribute a reader would collapse runs of spaces and trim the ends.
    buffer_ += " xml:space=\"preserve\">" + escaped(text) + "</text>\n";
    flushIfFull();
}

void SvgStream::flushIfFull() {
    if (buffer_.size() >= kBufferBytes) writeBuffer();
}

void SvgStream::writeBuffer() {
    const auto size = static_cast<qint64>(buffer_.size());
    // A short write counts as a failure. After one nothing more is sent, but the buffer is still
    // emptied, so a long drawing does not pile up in memory.
    if (!failed_) failed_ = out_.write(buffer_.data(), size) != size;
    buffer_.clear();
}

bool SvgStream::finish() {
    buffer_ += "</g>\n</svg>\n";
    writeBuffer();
    return !failed_;
}

}  // namespace quillex::render
