/*
 * Turns a text graphic into positioned runs of uniform style. layOut takes the text and its plain
 * state, piecesOf cuts it into words, spaces and breaks while following inline codes, and linesOf
 * joins these into lines, wrapping where a width is given. layOut then stacks the baselines,
 * shifts everything by the attachment or alignment, and computes the box. Measures come from a
 * cache held per thread, in ems, so they are multiplied by an em size of capitals' height over
 * capHeight. runColour and sizedFont later resolve a finished run's colour and pixel font.
 */
#include "textlayout.h"

#include <QFontMetricsF>
#include <QHash>
#include <cmath>
#include <memory>
#include <numbers>

#include "quillex/engine/drawing.h"
#include "quillex/render/pens.h"

namespace quillex::render {

namespace {

using engine::TextAlign;
using engine::TextBaseline;

// Fonts are measured at this pixel size and the measures scaled: texts of a drawing are laid
// out alike at every zoom.
constexpr int kReferencePixels = 256;
// Baselines of a text's lines are 5/3 of its height apart (at line spacing 1).
constexpr double kLinePitch = 5.0 / 3.0;
// Advances kept per font before the cache starts again.
constexpr qsizetype kMostAdvances = 1 << 16;

// Measures are held by pointer so that their addresses survive a rehash of the table: measureOf
// hands out references and runs keep pointers to them. Entries of fonts are not removed, only
// advances are.
struct MeasureCache {
    QHash<QString, std::shared_ptr<FontMeasure>> fonts;
    QHash<QString, double> advances;  // by font key and text
};
// One cache per thread needs no lock, but a FontMeasure taken from it must not be used after its
// thread has ended.
thread_local MeasureCache measureCache;

// Only family, weight and slant count, for instance the family, a separator and "b-" for bold
// upright. Size and underline are left out because the measures are the same for them.
QString fontKey(const QFont& f) {
    return f.family() + QChar(u'\x1f') + (f.bold() ? u'b' : u'-') + (f.italic() ? u'i' : u'-');
}

}  // namespace

// The result is in ems: a text 128 pixels wide at the reference size of 256 gives 0.5.
double FontMeasure::advance(const QString& text) const {
    QString key = fontKey(font) + QChar(u'\x1e') + text;
    auto& cache = measureCache.advances;
    if (const auto found = cache.constFind(key); found != cache.cend()) return *found;
    // The limit covers the texts of all the thread's fonts together, since they share this table.
    // Emptying it costs only new measuring, as advances are returned by value.
    if (cache.size() >= kMostAdvances) cache.clear();
    const double a = QFontMetricsF(font).horizontalAdvance(text) / kReferencePixels;
    cache.insert(std::move(key), a);
    return a;
}

const FontMeasure& measureOf(const QFont& font) {
    const QString key = fontKey(font);
    auto& fonts = measureCache.fonts;
    if (const auto found = fonts.constFind(key); found != fonts.cend()) return **found;
    auto m = std::make_shared<FontMeasure>();
    m->font = font;
    // The key ignores size, so whichever size the first caller's font has must be replaced before
    // measuring.
    m->font.setPixelSize(kReferencePixels);
    const QFontMetricsF metrics(m->font);
    // A font without capitals' measures: what most sans-serif faces have.
    if (metrics.capHeight() > 0) m->capHeight = metrics.capHeight() / kReferencePixels;
    m->ascent = metrics.ascent() / kReferencePixels;
    m->descent = metrics.descent() / kReferencePixels;
    // The reference is to the shared object, not to the table's slot, and so stays valid when more
    // fonts are inserted.
    return **fonts.insert(key, std::move(m));
}

QFont fontOfStyle(const engine::TextStyle& style) {
    QFont font;
    QString name = QString::fromStdString(style.font).trimmed();
    // Either kind of slash may separate folders; both searches give -1 when there is none, and the
    // name is then kept whole.
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (slash >= 0) name = name.mid(slash + 1);
    const QString lower = name.toLower();
    for (const char* extension : {".ttf", ".otf", ".ttc"})
        if (lower.endsWith(QLatin1String(extension))) {
            // All three extensions are four characters long. The file name itself serves as the
            // family: "fonts/Arial.ttf" gives "Arial".
            font.setFamily(name.left(name.size() - 4));
            return font;
        }
    // SHX line fonts ("txt", "romans.shx") have no face here: the sans-serif one stands in.
    return font;
}

namespace {

// What an MTEXT's inline codes set, from a code to the end of its group.
struct RunState {
    // Two pieces share a run only if all of these fields are equal, so a field added here must
    // also be copied wherever linesOf rebuilds a state from a run.
    QFont font;
    double height = 0;
    double widthFactor = 1;
    double slant = 0;
    std::optional<engine::Color> colour;
    bool underline = false, overline = false;
    bool operator==(const RunState&) const = default;
};

// A word, a space or a paragraph break of a text, in the state it is drawn in.
struct Piece {
    QString text;
    RunState state;
    bool space = false;
    bool breaks = false;  // a paragraph break: what follows starts a new line
};

double number(const QString& s, double otherwise) {
    bool ok = false;
    const double v = s.toDouble(&ok);
    return ok && std::isfinite(v) ? v : otherwise;
}

// Splits `text` into pieces; with `codes` (MTEXT) its inline formatting codes change the state.
std::vector<Piece> piecesOf(const QString& text, const RunState& plain, bool codes) {
    std::vector<Piece> pieces;
    std::vector<RunState> groups;
    RunState state = plain;
    QString word;
    // Must run before any change of state: the word gathered so far belongs to the state it was
    // read in.
    auto flush = [&] {
        if (!word.isEmpty()) pieces.push_back({word, state, false, false});
        word.clear();
    };
    // Expects i on the code letter and leaves it on the semicolon, which the loop's increment then
    // passes. Without a semicolon the rest of the text is the argument and the loop ends.
    auto argument = [&](qsizetype& i) {
        const qsizetype end = text.indexOf(u';', i + 1);
        const QString arg = text.mid(i + 1, end < 0 ? -1 : end - i - 1);
        i = end < 0 ? text.size() : end;
        return arg;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The line feed that follows makes the break, so the pair counts once.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        if (c == u'\n') {
            flush();
            pieces.push_back({{}, state, false, true});
            continue;
        }
        if (c == u' ') {
            flush();
            // Each space is a piece of its own, which lets linesOf wrap at it and take spaces off
            // a line's end one at a time.
            pieces.push_back({QStringLiteral(" "), state, true, false});
            continue;
        }
        if (!codes || (c != u'\\' && c != u'{' && c != u'}')) {
            word += c;
            continue;
        }
        if (c == u'{' || c == u'}') {
            flush();
            if (c == u'{') {
                // An opening brace saves the state and the matching closing one restores it; a
                // closing brace with no group open is dropped.
                groups.push_back(state);
            } else if (!groups.empty()) {
                state = groups.back();
                groups.pop_back();
            }
            continue;
        }
        // A lone backslash at the end of the text is dropped.
        if (i + 1 >= text.size()) break;
        const QChar code = text[++i];
        switch (code.unicode()) {
            case u'\\':
            case u'{':
            case u'}':
                word += code;
                break;
            case u'~':
                // Stays inside the word, so no line is broken here.
                word += QChar(0x00A0);
                break;
            case u'P':
            case u'N':
            case u'X':
                flush();
                pieces.push_back({{}, state, false, true});
                break;
            case u'L':
            case u'l':
                flush();
                state.underline = code == u'L';
                break;
            case u'O':
            case u'o':
                flush();
                state.overline = code == u'O';
                break;
            case u'K':
            case u'k':
                break;
            case u'S': {
                // A stacked fraction, shown as num/den.
                QString body = argument(i);
                // "1^2" and "1#2" both become "1/2". It joins the word under way, so a line is not
                // broken inside the fraction.
                body.replace(u'^', u'/').replace(u'#', u'/');
                word += body.trimmed();
                break;
            }
            default: {
                flush();
                // The argument is consumed even for codes that are not laid out, or it would show
                // up as text.
                const QString arg = argument(i);
                switch (code.unicode()) {
                    case u'f':
                    case u'F': {
                        const QStringList parts = arg.split(u'|');
                        const QString name = parts.value(0).trimmed();
                        // Starts from the plain font, so bold and italic of an earlier font code
                        // do not carry over: "Arial|b1|i0" is Arial, bold and upright. After F
                        // only the family is ignored, and the plain one stays.
                        state.font = plain.font;
                        if (code == u'f' && !name.isEmpty()) state.font.setFamily(name);
                        for (const QString& p : parts.mid(1)) {
                            if (p == u"b1") state.font.setBold(true);
                            if (p == u"i1") state.font.setItalic(true);
                        }
                        break;
                    }
                    case u'H':
                        // "2x" doubles the current height, while "2.5" replaces it.
                        if (arg.endsWith(u'x') || arg.endsWith(u'X'))
                            state.height *= number(arg.chopped(1), 1);
                        else
                            state.height = number(arg, state.height);
                        // Written as a negation so that NaN fails too. A height of zero or less
                        // goes back to the plain one.
                        if (!(state.height > 0)) state.height = plain.height;
                        break;
                    case u'W':
                        state.widthFactor =
                            number(arg.endsWith(u'x') ? arg.chopped(1) : arg, state.widthFactor);
                        if (!(state.widthFactor > 0)) state.widthFactor = plain.widthFactor;
                        break;
                    case u'Q':
                        // Kept as a tangent, the shear itself: 15 degrees give about 0.268.
                        state.slant = std::tan(number(arg, 0) * std::numbers::pi / 180);
                        break;
                    case u'C': {
                        // Numbers outside 1 to 255, and unreadable ones through the default of
                        // 256, return to the plain colour, which layOut leaves unset so that the
                        // text's own applies.
                        const int aci = static_cast<int>(number(arg, 256));
                        state.colour = aci >= 1 && aci <= 255
                                           ? std::optional(engine::Color::index(aci))
                                           : plain.colour;
                        break;
                    }
                    case u'c': {
                        // Blue, green, red from the highest byte down.
                        const auto v = static_cast<std::uint32_t>(number(arg, 0));
                        // Swaps the outer bytes: the argument 255 has only its lowest byte set and
                        // becomes 0xFF0000, red.
                        state.colour =
                            engine::Color::rgb((v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF));
                        break;
                    }
                    default:
                        break;  // alignment, tracking, indents: not laid out
                }
            }
        }
    }
    flush();
    return pieces;
}

struct Line {
    std::vector<TextRun> runs;
    double width = 0;
    double tallest = 0;  // capitals' height
};

// Lays the pieces out in lines, breaking at spaces before `wrap` (0: only at paragraph
// breaks).
std::vector<Line> linesOf(const std::vector<Piece>& pieces, double wrap, double plainHeight) {
    // There is at least one line even without pieces, which layOut relies on when it takes the
    // front one.
    std::vector<Line> lines(1);
    auto widthOf = [](const Piece& p) {
        const FontMeasure& m = measureOf(p.state.font);
        // Advance in ems times em size times width factor: 0.5 em at height 7 and capHeight 0.7 is
        // 0.5 * 10 = 5 units.
        return m.advance(p.text) * p.state.height / m.capHeight * p.state.widthFactor;
    };
    auto add = [&](const Piece& p, double w) {
        Line& line = lines.back();
        if (!line.runs.empty()) {
            TextRun& last = line.runs.back();
            const RunState s{last.font,   last.height,    last.widthFactor, last.slant,
                             last.colour, last.underline, last.overline};
            // Joining equal states keeps the runs few; the line's tallest height cannot change,
            // since the run's height is the same.
            if (s == p.state) {
                last.text += p.text;
                last.width += w;
                line.width += w;
                return;
            }
        }
        // x is relative to the line's start for now; layOut fills in the measure and y and shifts
        // x.
        line.runs.push_back({p.text, nullptr, p.state.font, line.width, 0, p.state.height, w,
                             p.state.widthFactor, p.state.slant, p.state.colour, p.state.underline,
                             p.state.overline});
        line.width += w;
        line.tallest = std::max(line.tallest, p.state.height);
    };
    for (const Piece& p : pieces) {
        if (p.breaks) {
            lines.emplace_back();
            continue;
        }
        const double w = widthOf(p);
        Line& line = lines.back();
        if (p.space) {
            // When wrapping, spaces at the head of any line but the first are dropped. Others are
            // added without a width check, so they may hang past the edge until a following word
            // wraps.
            if (!(wrap > 0 && line.runs.empty() && lines.size() > 1 && line.width == 0)) add(p, w);
            continue;
        }
        // A word wider than the whole width stays unbroken on a line of its own. The small
        // tolerance keeps rounding in the summed widths from wrapping a line that just fits.
        if (wrap > 0 && !line.runs.empty() && line.width + w > wrap * (1 + 1e-9)) {
            // The spaces at its end are not part of a wrapped line.
            while (!line.runs.empty() && line.runs.back().text.endsWith(u' ')) {
                TextRun& last = line.runs.back();
                // Measured exactly as when it was added, so the subtraction takes off the same
                // width. An emptied run is removed, and the loop goes on into the run before it.
                const double space = widthOf({QStringLiteral(" "),
                                              {last.font, last.height, last.widthFactor, last.slant,
                                               last.colour, last.underline, last.overline},
                                              true,
                                              false});
                last.text.chop(1);
                last.width -= space;
                line.width -= space;
                if (last.text.isEmpty()) line.runs.pop_back();
            }
            // This may move the lines in memory and leave `line` dangling; add fetches the last
            // line afresh.
            lines.emplace_back();
        }
        add(p, w);
    }
    // A line without runs, as between two paragraph breaks, still needs a height for the
    // baselines.
    for (Line& line : lines)
        if (line.tallest == 0) line.tallest = plainHeight;
    return lines;
}

}  // namespace

void layOut(const engine::Drawing& d, engine::Index g, TextLayout& out) {
    out.runs.clear();
    out.rotation = 0;
    const engine::GraphicExtra* x = d.extra(g);
    if (x == nullptr || d.vertexCount(g) == 0) return;
    const engine::TextFormat& f = d.textFormat(g);
    const QString text =
        QString::fromStdString(f.paragraphs && !f.content.empty() ? f.content : x->text);
    if (text.isEmpty()) return;
    const double height = std::abs(x->textHeight);
    out.rotation = x->rotation;
    RunState plain;
    plain.font = fontOfStyle(d.textStyles()[d.textStyle(g)]);
    plain.height = height;
    // Paragraph text starts unstretched and upright, and only its inline codes change that;
    // single-line text takes both from its format.
    plain.widthFactor = f.paragraphs ? 1 : f.widthFactor;
    plain.slant = f.paragraphs ? 0 : std::tan(f.oblique * std::numbers::pi / 180);
    // A width of 0 switches wrapping off, so single-line text breaks only at line feeds.
    std::vector<Line> lines =
        linesOf(piecesOf(text, plain, f.paragraphs), f.paragraphs ? f.referenceWidth : 0, height);

    // Baselines from the top of the first line's capitals down.
    const double spacing = kLinePitch * (f.paragraphs ? f.lineSpacing : 1);
    std::vector<double> baselines;
    // Values fall as y points up: at height 3 and spacing 1 the lines are 5 apart and the
    // baselines lie at -3, -8 and -13.
    double y = -lines.front().tallest;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Spacing style 2 keeps the distance fixed by the plain height; otherwise a line with
        // taller runs is pushed further down, but never closer than the plain height asks.
        if (i > 0)
            y -= spacing * (f.paragraphs && f.lineSpacingStyle == 2
                                ? height
                                : std::max(height, lines[i].tallest));
        baselines.push_back(y);
    }
    const double bottom = baselines.back();
    // Where the point is in the lines' box: along (0 left, 1/2 centre, 1 right) and the
    // height above the top of the first line's capitals.
    double along = 0, dy = 0;
    double squeeze = 1;  // a fitted text's widths, an aligned one's sizes too
    if (f.paragraphs) {
        // Attachments 1 to 9 run row by row from the top left: 5 is row 1, column 1, the centre,
        // and 9 the bottom right.
        const int row = (f.attachment - 1) / 3, column = (f.attachment - 1) % 3;
        along = column / 2.0;
        // The box ends at the last baseline, descenders not counted. With baselines at -3 and -8
        // the middle row gives 4, so the text reaches from 4 down to -4.
        dy = row == 0 ? 0 : row == 1 ? -bottom / 2 : -bottom;
    } else {
        const FontMeasure& m = measureOf(plain.font);
        switch (f.align) {
            case TextAlign::Center:
            case TextAlign::Middle:
                along = 0.5;
                break;
            case TextAlign::Right:
                along = 1;
                break;
            case TextAlign::Aligned:
            case TextAlign::Fit: {
                const engine::Point3 p = d.vertex(g, 0);
                const double dx = f.alignPoint.x - p.x, dyy = f.alignPoint.y - p.y;
                const double length = std::hypot(dx, dyy);
                if (length > 0 && lines.front().width > 0) {
                    out.rotation = std::atan2(dyy, dx);
                    squeeze = length / lines.front().width;
                }
                break;
            }
            default:
                break;
        }
        const double first = lines.front().tallest;
        // The first baseline is at -first, so adding first brings it to 0, the point itself. Half
        // of it centres the capitals on the point, 0 hangs them below it, and the bottom case
        // lifts the baseline by the descent too.
        dy = first;  // on the baseline
        if (f.align == TextAlign::Middle || f.baseline == TextBaseline::Middle)
            dy = first / 2;
        else if (f.baseline == TextBaseline::Top)
            dy = 0;
        else if (f.baseline == TextBaseline::Bottom)
            dy = first + m.descent * first / m.capHeight;
    }
    const bool aligned = !f.paragraphs && f.align == TextAlign::Aligned;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Line& line = lines[i];
        const double start = -along * line.width;
        for (TextRun& r : line.runs) {
            r.x = (start + r.x) * squeeze;
            // An aligned text grows in both directions, so its baselines and heights scale as
            // well; a fitted one keeps its height and takes the change in its width factor.
            r.y = (baselines[i] + dy) * (aligned ? squeeze : 1);
            r.width *= squeeze;
            if (aligned)
                r.height *= squeeze;
            else
                r.widthFactor *= squeeze;
            out.runs.push_back(std::move(r));
        }
    }
    // The first run sets the box outright, since starting from zero would wrongly stretch it to
    // the origin.
    bool first = true;
    for (TextRun& r : out.runs) {
        r.measure = &measureOf(r.font);
        const double em = r.height / r.measure->capHeight;
        // Uses the font's full ascent and descent rather than the glyphs present. The box is in
        // the unrotated frame and takes no account of a slanted run's lean.
        const double low = r.y - r.measure->descent * em, high = r.y + r.measure->ascent * em;
        out.left = first ? r.x : std::min(out.left, r.x);
        out.right = first ? r.x + r.width : std::max(out.right, r.x + r.width);
        out.bottom = first ? low : std::min(out.bottom, low);
        out.top = first ? high : std::max(out.top, high);
        out.tallest = std::max(out.tallest, r.height);
        first = false;
    }
}

QRgb runColour(const TextRun& run, QRgb textColour, QRgb colour7, bool selected) {
    if (selected || !run.colour) return textColour;
    // A true colour carries no opacity here, so the alpha byte is set to opaque.
    if (run.colour->kind() == engine::Color::Kind::True)
        return 0xff000000u | static_cast<QRgb>(run.colour->trueColor());
    const int aci = run.colour->aci();
    // Index 7 is left to the caller; the other indices come from the fixed table.
    return aci == 7 ? colour7 : aciColour(aci);
}

SizedFont sizedFont(const TextRun& run, double capPixels) {
    const FontMeasure& m = measureOf(run.font);
    const double em = capPixels / m.capHeight;
    // Never 0, since Qt refuses a pixel size that is not positive. For capitals of 10 pixels and
    // capHeight 0.7 the em is 14.29, so the font gets 14 pixels and a scale of about 1.02.
    const int pixels = std::max(1, static_cast<int>(std::lround(em)));
    SizedFont s{run.font, em / pixels, m.ascent * pixels};
    s.font.setPixelSize(pixels);
    // Underline and overline are set here from the run, because measuring ignores them and the
    // run's font does not carry them.
    s.font.setUnderline(run.underline);
    s.font.setOverline(run.overline);
    return s;
}

}  // namespace quillex::render
