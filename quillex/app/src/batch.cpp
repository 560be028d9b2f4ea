/*
 * Runs a conversion or a rendering from the command line without a window and returns the exit
 * status. Data flows one way: the options are parsed into plain values, read() fills a Drawing,
 * and the drawing is then written to a drawing file or handed to a Picture. Errors take two
 * routes: a wrong option goes to platform::commandLineError, after which the code relies on
 * control not coming back, while failed work is thrown as Failure and printed at the end of run.
 * Options that need no drawing are checked before the input is read, so a typing error doesn't
 * cost a long load.
 */
#include "batch.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <QColor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/commandline.h"
#include "quillex/engine/drawing.h"
#include "quillex/file/dxf.h"
#include "quillex/file/formats.h"
#include "quillex/file/qxd.h"
#include "quillex/render/contrast.h"
#include "quillex/render/picture.h"

namespace quillex::app {

namespace {

// Taken from the renderer, so that the limit checked and quoted for --size is the one Picture
// declares.
constexpr int kLargestSide = render::Picture::kLargestSide;
// Files smaller than this read too fast for progress to be worth showing.
constexpr std::int64_t kProgressFrom = std::int64_t{32} << 20;

// A failure of the work itself (not of the command line): exit status 1.
struct Failure {
    // Printed after "quillex: ", so it should read as the rest of that line.
    QString message;
};

// Lower case and without the dot: "Plan.DXF" gives "dxf". A name without a suffix gives an empty
// string, which matches no kind in run and so is refused there.
QString suffixOf(const QString& path) {
    return QFileInfo(path).suffix().toLower();
}

// Shows how far a large read has come: one line that is rewritten on a terminal, a line per
// tenth otherwise.
class ReadProgress {
  public:
    // Installs a progress callback for this thread and keeps the one it replaces. The callback
    // returns true on each call and holds the address of this object, so the object has to stay in
    // place until the destructor takes the callback out again.
    explicit ReadProgress(const QString& path)
        : previous_(file::setThreadProgress([this, path](std::int64_t done, std::int64_t total) {
              show(path, done, total);
              return true;
          })) {}
    // Ends the line that was being rewritten, so that whatever is printed next starts on a line of
    // its own, then puts the former callback back.
    ~ReadProgress() {
        if (shown_ && terminal_) std::fputc('\n', stderr);
        file::setThreadProgress(std::move(previous_));
    }
    // A copy would restore the former callback a second time, and the installed callback would
    // still point at the first object.
    ReadProgress(const ReadProgress&) = delete;
    ReadProgress& operator=(const ReadProgress&) = delete;

  private:
    void show(const QString& path, std::int64_t done, std::int64_t total) {
        // This also keeps a total of 0 away from the division below.
        if (total < kProgressFrom) return;
        const int percent = static_cast<int>(done * 100 / total);
        // Off a terminal, a line comes only when the tens digit moves on: after 37%, 39% is
        // skipped (3 and 3) and 41% is printed (4 and 3).
        if (!terminal_ && percent / 10 == last_ / 10) return;
        last_ = percent;
        shown_ = true;
        std::fprintf(stderr,
                     terminal_ ? "\rquillex: reading %s: %d%%" : "quillex: reading %s: %d%%\n",
                     qPrintable(path), percent);
    }

    file::Progress previous_;
    bool terminal_ = ::isatty(STDERR_FILENO) != 0;
    bool shown_ = false;
    // Far enough below zero that the first report passes the test in show: -100 / 10 is -10,
    // whereas -1 / 10 would be 0 and swallow a first report of 0 to 9%.
    int last_ = -100;
};

void read(const QString& path, engine::Drawing& d) {
    // Lives outside the try block, so it is destroyed when Failure leaves this function. The
    // progress line is thus ended before run prints the error.
    ReadProgress progress(path);
    try {
        file::ReadOptions options;
        options.preparePicking = false;  // the drawing is only drawn
        file::readFile(platform::fileNameBytes(path), d, options, [](const std::string& warning) {
            std::fprintf(stderr, "quillex: warning: %s\n", warning.c_str());
        });
    } catch (const file::FileError& e) {
        throw Failure{QString::fromStdString(e.what())};
    }
}

// The fallback is returned untouched when the option is absent. Otherwise any name or hex form
// QColor knows is taken, a wider choice than backgroundColour allows.
QColor colour(const QCommandLineParser& parser, const QCommandLineOption& option, QColor fallback) {
    if (!parser.isSet(option)) return fallback;
    const QString name = parser.value(option).trimmed();
    if (name.compare(QStringLiteral("none"), Qt::CaseInsensitive) == 0 ||
        name.compare(QStringLiteral("transparent"), Qt::CaseInsensitive) == 0)
        return Qt::transparent;
    const QColor c = QColor::fromString(name);
    if (!c.isValid())
        platform::commandLineError(
            QT_TRANSLATE_NOOP("CommandLine",
                              "--%1: \"%2\" is no colour (a name such as white, or #rrggbb)"),
            {option.names().front(), name});
    return c;
}

// white, black, #rrggbb, or none (transparent); white when not given.
QColor backgroundColour(const QCommandLineParser& parser, const QCommandLineOption& option) {
    if (!parser.isSet(option)) return Qt::white;
    const QString name = parser.value(option).trimmed().toLower();
    // QColor::fromString would also take forms such as #rgb and #aarrggbb; the pattern holds the
    // option to six digits. Lower-case letters suffice because the name was lowered above.
    static const QRegularExpression hex(QStringLiteral("^#[0-9a-f]{6}$"));
    if (name == u"white") return Qt::white;
    if (name == u"black") return Qt::black;
    if (name == u"none" || name == u"transparent") return Qt::transparent;
    if (!hex.match(name).hasMatch())
        platform::commandLineError(
            QT_TRANSLATE_NOOP("CommandLine",
                              "--background: \"%1\" is not white, black, none or #rrggbb"),
            {parser.value(option)});
    return QColor::fromString(name);
}

// "W" or "WxH"; 0 for a side left to the drawing.
QSize pictureSize(const QCommandLineParser& parser, const QCommandLineOption& option) {
    if (!parser.isSet(option)) return {0, 0};
    const QStringList parts = parser.value(option).toLower().split(u'x');
    // More than two parts must fail before the loop, since sides has room for two.
    bool ok = parts.size() <= 2;
    int sides[2] = {0, 0};
    for (qsizetype i = 0; ok && i < parts.size(); ++i) {
        // An empty part is no number, so "800x" is refused, while "800" alone gives 800 and leaves
        // the height 0.
        sides[i] = parts[i].trimmed().toInt(&ok);
        ok = ok && sides[i] >= 1 && sides[i] <= kLargestSide;
    }
    if (!ok)
        platform::commandLineError(
            QT_TRANSLATE_NOOP("CommandLine",
                              "--size: \"%1\" is not W or WxH, each from 1 to %2 pixels"),
            {parser.value(option), QString::number(kLargestSide)});
    return {sides[0], sides[1]};
}

std::optional<engine::ViewRect> shownArea(const QCommandLineParser& parser,
                                          const QCommandLineOption& option) {
    // No value means that run uses the drawing's extents.
    if (!parser.isSet(option)) return std::nullopt;
    const QStringList parts = parser.value(option).split(u',');
    double v[4] = {};
    bool ok = parts.size() == 4;
    for (qsizetype i = 0; ok && i < 4; ++i) {
        v[i] = parts[i].trimmed().toDouble(&ok);
        ok = ok && std::isfinite(v[i]);
    }
    // Equal x or equal y values would leave a rectangle without width or height.
    if (ok) ok = v[0] != v[2] && v[1] != v[3];
    if (!ok)
        platform::commandLineError(
            QT_TRANSLATE_NOOP("CommandLine",
                              "--area: \"%1\" is not four numbers X1,Y1,X2,Y2 of a rectangle"),
            {parser.value(option)});
    // Any two opposite corners will do: the rectangle starts at the smallest x and the largest y.
    // "10,0,0,5" becomes x 0, y 5, width 10, height 5.
    const engine::ViewRect rect{std::min(v[0], v[2]), std::max(v[1], v[3]), std::abs(v[2] - v[0]),
                                std::abs(v[3] - v[1])};
    // Finite corners can still lie too far apart: from -1e308 to 1e308 the width overflows to
    // infinity.
    if (!std::isfinite(rect.width) || !std::isfinite(rect.height))
        platform::commandLineError(
            QT_TRANSLATE_NOOP("CommandLine",
                              "--area: \"%1\" is wider or higher than the largest number"),
            {parser.value(option)});
    return rect;
}

// The side the drawing's shape asks for, given the other.
bool hasTexts(const engine::Drawing& d) {
    return std::ranges::any_of(
        d.records(), [](const engine::GraphicRecord& r) { return r.type == engine::kTypeText; });
}

}  // namespace

void BatchOptions::addTo(QCommandLineParser& parser) const {
    parser.addOptions(
        {convert, render, size, background, foreground, space, layout, area, dxfVersion});
}

// To be asked before run, which takes a missing --convert to mean --render.
bool BatchOptions::requested(const QCommandLineParser& parser) const {
    return parser.isSet(convert) || parser.isSet(render);
}

int BatchOptions::run(const QCommandLineParser& parser, int argc, char** argv) const {
    const bool converting = parser.isSet(convert);
    const QString verb = converting ? QStringLiteral("--convert") : QStringLiteral("--render");
    if (converting && parser.isSet(render))
        platform::commandLineError(
            QT_TRANSLATE_NOOP("CommandLine", "give --convert or --render, not both"));
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2)
        platform::commandLineError(QT_TRANSLATE_NOOP("CommandLine", "%1 needs IN and OUT"), {verb});
    const QString& in = files[0];
    const QString& out = files[1];
    const QString kind = suffixOf(out);
    if (converting && kind != u"qxd" && kind != u"dxf")
        platform::commandLineError(
            QT_TRANSLATE_NOOP("CommandLine", "--convert writes .qxd or .dxf, not \"%1\""), {out});
    if (!converting && kind != u"png" && kind != u"svg" && kind != u"pdf")
        platform::commandLineError(
            QT_TRANSLATE_NOOP("CommandLine", "--render writes .png, .svg or .pdf, not \"%1\""),
            {out});

    file::DxfWriteOptions dxf;
    if (parser.isSet(dxfVersion)) {
        const QString v = parser.value(dxfVersion).toUpper();
        // The option is refused, not ignored, when the output is no DXF file.
        if (!converting || kind != u"dxf" || (v != u"R12" && v != u"R2004"))
            platform::commandLineError(
                QT_TRANSLATE_NOOP("CommandLine",
                                  "--dxf-version is R2004 or R12, with --convert "
                                  "to .dxf"));
        dxf.version = v == u"R12" ? file::DxfVersion::R12 : file::DxfVersion::R2004;
    }

    render::Picture picture;
    if (!converting) {
        picture.background = backgroundColour(parser, background);
        // As colour 7 is drawn: in contrast with the background; black on a transparent one.
        const QColor ink = picture.background.alpha() < 255
                               ? QColor(Qt::black)
                               : QColor(render::inkOn(picture.background.rgb()));
        picture.foreground = colour(parser, foreground, ink);
        if (parser.isSet(space)) {
            const QString s = parser.value(space).toLower();
            if (s != u"model" && s != u"paper")
                platform::commandLineError(
                    QT_TRANSLATE_NOOP("CommandLine", "--space is model or paper"));
            picture.space = s == u"model" ? engine::SpaceMode::Model : engine::SpaceMode::Paper;
        }
        if (parser.isSet(layout)) picture.layout = parser.value(layout).toStdString();
    }
    const QSize requestedSize = converting ? QSize() : pictureSize(parser, size);
    // Parsed here, ahead of the reading, though first used after it.
    const auto shown = converting ? std::nullopt : shownArea(parser, area);

#ifdef PR_SET_THP_DISABLE
    // One file is made and the process ends: huge pages, which round each of a large drawing's
    // arrays up to 2 MiB, would cost more memory than their fewer faults save time.
    ::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
#endif
    try {
        engine::Drawing d;
        read(in, d);
        if (converting) {
            try {
                if (kind == u"dxf")
                    file::writeDxfFile(d, platform::fileNameBytes(out), dxf);
                else
                    file::writeFile(d, platform::fileNameBytes(out));
            } catch (const file::FileError& e) {
                throw Failure{QString::fromStdString(e.what())};
            }
            return 0;
        }
        // Texts are drawn with the system's fonts, which need a (display-less) GUI
        // application; a picture of lines alone is made without one and the room it takes.
        std::optional<QGuiApplication> application;
        if (kind != u"png" || hasTexts(d)) {
            // A platform already chosen in the environment is kept. The variable must be set
            // before the application is constructed, which is when Qt reads it.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            // Qt keeps a reference to argc; as a parameter of run it outlives the application.
            application.emplace(argc, argv);
        }
        // This check has to wait for the drawing, which alone knows its layouts.
        if (!picture.layout.empty() && !d.findLayout(picture.layout)) {
            QStringList names;
            for (const engine::Layout& l : d.layouts()) names << QString::fromStdString(l.name);
            platform::commandLineError(
                QT_TRANSLATE_NOOP("CommandLine",
                                  "--layout: the drawing has no layout \"%1\" (its layouts: %2)"),
                {parser.value(layout), names.join(QStringLiteral(", "))});
        }
        picture.rect = shown ? *shown : picture.extents(d);
        picture.fitPixels(requestedSize);
        const QSize pixels = picture.pixels;
        // With --area given, the rectangle is the user's and the command line is at fault;
        // otherwise the drawing's own extents are, which is a failure of the work.
        if (!engine::WindowMapping::shows(picture.rect, pixels.width(), pixels.height())) {
            if (shown)
                platform::commandLineError(
                    QT_TRANSLATE_NOOP("CommandLine",
                                      "--area: \"%1\" is too small to be shown at %2x%3 pixels"),
                    {parser.value(area), QString::number(pixels.width()),
                     QString::number(pixels.height())});
            throw Failure{QStringLiteral("the drawing \"%1\" is too small to be shown").arg(in)};
        }
        try {
            // The kind is dereferenced without a test, relying on the suffix check above having
            // let through only png, svg and pdf. A suffix added there must be known to
            // pictureKindOf too.
            picture.write(d, *render::pictureKindOf(out), platform::fileNameBytes(out),
                          QFileInfo(in).fileName());
        } catch (const render::PictureError& e) {
            throw Failure{QString::fromStdString(e.what())};
        }
        return 0;
    } catch (const Failure& f) {
        std::fprintf(stderr, "quillex: %s\n", qPrintable(f.message));
        return 1;
    } catch (const std::bad_alloc&) {
        // The drawing was destroyed as the exception left the try block, so its memory is free
        // again for building this message.
        std::fprintf(stderr, "quillex: not enough memory for \"%s\"\n", qPrintable(in));
        return 1;
    }
}

}  // namespace quillex::app
