// bench_host: the host's costs beside their floors, measured in the same run.
//
//   Refresh   View.Refresh of 100k, 1M and 4M short lines on 1920x1080, full view and zoomed
//             in 10x on one corner, beside QPainter::drawLines and a plain line rasterizer on
//             the same surface and segments; a selection change with the Refresh after it; and
//             the whole-view Refresh of 1M and 4M lines on 1, 2, 4 and 8 threads; the steady
//             whole-view Refresh of 1M lines in colour on five layers, some dashed, beside the
//             same lines in one colour; a PDF of 1M lines beside a PNG of them.
//   Pick      View.PickPoint at 10k, 100k, 1M and 4M graphics.
//   Read      the .qxd reader on its threads beside it on one, the two paired in each
//             iteration, reading the 1M- and 4M-line files (the drawing only: no pick index)
//   Open      Drawings.Open of 1M- and 4M-line files beside a cold parse of the same file
//             (read from the file into fresh memory, parsed by a fresh simdjson parser; also
//             just before each open, paired) and a plain read; the resident bytes kept per
//             line once the pick index the open starts is built (and as the open returns) and
//             the peak until then.
//   After     the first View.Refresh, View.PickPoint and Graphics.AddLineSingle after opening
//             the 1M- and 4M-line files (each iteration opens it afresh, untimed), and the
//             first Refresh zoomed in on a corner once the whole view is drawn; the Refreshes
//             beside the steady ones that follow. The Refreshes and the reads also of a mixed
//             drawing of 1M graphics (half lines, then polylines with bulges, circles, arcs and
//             texts).
//
// The ratios the goals are set in are printed at the end.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <simdjson.h>
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QLineF>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "automation/error.h"
#include "automation/ref.h"
#include "bench/figures.h"
#include "platform/picturebox.h"
#include "quillex/engine/application.h"
#include "quillex/engine/parts.h"
#include "quillex/file/qxd.h"
#include "quillex/objects/host.h"
#include "quillex/render/picture.h"

namespace {

using automation::Ref;
using quillex::engine::Container;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kExtent = 1000.0;
constexpr double kLineLength = 5.0;

using bench::figures;
using bench::key;
using bench::median;
using bench::millisecondsSince;
using bench::printRatio;
using bench::resetPeak;
using bench::resident;
using bench::Resident;

QApplication& qtApp() {
    static int argc = 1;
    static char arg0[] = "bench_host";
    static char* argv[] = {arg0, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Zooms a view showing the whole drawing in on its corner: a tenth of the width and height.
void zoomIntoCorner(Ref& view) {
    const double w = view.get("Width").toR8() / 10, h = view.get("Height").toR8() / 10;
    view.put("Left", 0.0);
    view.put("Top", h);
    view.put("Width", w);
    view.put("Height", h);
}

// One application with a drawing of n short random lines and a view on a 1920x1080 picture box.
struct Scene {
    automation::ObjectRef app;
    Ref drawing;
    Ref view;
    std::unique_ptr<platform::PictureBox> box;
    quillex::engine::Drawing* engineDrawing = nullptr;
    quillex::engine::View* engineView = nullptr;

    explicit Scene(std::int64_t n) {
        qtApp();
        app = quillex::objects::createApplication();
        quillex::engine::Application* eng = quillex::objects::engineOf(app);
        quillex::engine::Drawing& d = eng->addDrawing();
        d.reserve(static_cast<std::size_t>(n), static_cast<std::size_t>(2 * n));
        std::mt19937_64 rng(42);
        std::uniform_real_distribution<double> pos(0, kExtent),
            step(-kLineLength / 2, kLineLength / 2);
        for (std::int64_t i = 0; i < n; ++i) {
            const double x = pos(rng), y = pos(rng);
            d.addLine(Container::topLevel(), {x, y, 0}, {x + step(rng), y + step(rng), 0});
        }
        engineDrawing = &d;
        drawing = Ref(quillex::objects::drawingObject(app, d.id()));
        box = std::make_unique<platform::PictureBox>();
        box->resize(kWidth, kHeight);
        box->surface();  // sized to the widget
        view = Ref(Ref(drawing.get("Views")).call("Add"));
        view.put("AutoFit", false);
        view.put("WindowHandle", std::int32_t{box->handle()});
        view.call("ZoomExtents");
        for (const auto& v : d.views()) engineView = v.get();
    }

    // Zoomed in 10x about the lower-left corner of the drawing.
    void zoomCorner() {
        view.call("ZoomExtents");
        zoomIntoCorner(view);
    }

    // The drawing's segments in window pixels of the view as it stands.
    std::vector<QLineF> segments() const {
        std::vector<QLineF> out;
        const auto& d = *engineDrawing;
        const auto& v = *engineView;
        for (quillex::engine::Index g : d.children(Container::topLevel())) {
            const auto& r = d.record(g);
            for (std::uint32_t i = 1; i < r.vertexCount; ++i) {
                const auto a = v.worldToView(d.vertex(g, i - 1));
                const auto b = v.worldToView(d.vertex(g, i));
                const auto pa = v.viewToScreen(a.x, a.y), pb = v.viewToScreen(b.x, b.y);
                out.emplace_back(pa.x, pa.y, pb.x, pb.y);
            }
        }
        return out;
    }
};

Scene& scene(std::int64_t n) {
    static std::map<std::int64_t, std::unique_ptr<Scene>> scenes;
    auto& s = scenes[n];
    if (!s) {
        // Keep one large scene at a time.
        for (auto& [k, other] : scenes)
            if (k != n) other.reset();
        s = std::make_unique<Scene>(n);
    }
    return *s;
}

// --- Refresh ------------------------------------------------------------------------------

void prepare(Scene& s, bool zoomed) {
    if (zoomed) {
        s.zoomCorner();
    } else {
        s.view.call("ZoomExtents");
    }
}

void BM_Refresh(benchmark::State& state) {
    Scene& s = scene(state.range(0));
    prepare(s, state.range(1) != 0);
    s.view.call("Refresh");  // warm caches (the culling grid of a zoomed view)
    for (auto _ : state) s.view.call("Refresh");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_QPainterDrawLines(benchmark::State& state) {
    Scene& s = scene(state.range(0));
    prepare(s, state.range(1) != 0);
    const std::vector<QLineF> lines = s.segments();
    QImage& surface = s.box->surface();
    for (auto _ : state) {
        QPainter p(&surface);
        p.fillRect(surface.rect(), Qt::white);
        p.setPen(QPen(Qt::black, 0));
        p.drawLines(lines.data(), static_cast<int>(lines.size()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The floor: Bresenham straight into the pixels, no transform, no clipping (segments not
// entirely on the surface are skipped).
void BM_PlainRasterizer(benchmark::State& state) {
    Scene& s = scene(state.range(0));
    prepare(s, state.range(1) != 0);
    struct Seg {
        int x0, y0, x1, y1;
    };
    std::vector<Seg> segs;
    for (const QLineF& l : s.segments()) {
        if (l.x1() < 0 || l.x1() >= kWidth || l.x2() < 0 || l.x2() >= kWidth || l.y1() < 0 ||
            l.y1() >= kHeight || l.y2() < 0 || l.y2() >= kHeight)
            continue;
        segs.push_back({static_cast<int>(l.x1()), static_cast<int>(l.y1()),
                        static_cast<int>(l.x2()), static_cast<int>(l.y2())});
    }
    QImage& surface = s.box->surface();
    auto* bits = reinterpret_cast<std::uint32_t*>(surface.bits());
    const int stride = static_cast<int>(surface.bytesPerLine() / 4);
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) std::fill_n(bits + y * stride, kWidth, 0xFFFFFFFFu);
        for (const Seg& g : segs) {
            int x0 = g.x0, y0 = g.y0;
            const int dx = std::abs(g.x1 - x0), sx = x0 < g.x1 ? 1 : -1;
            const int dy = -std::abs(g.y1 - y0), sy = y0 < g.y1 ? 1 : -1;
            int err = dx + dy;
            for (;;) {
                bits[y0 * stride + x0] = 0xFF000000u;
                if (x0 == g.x1 && y0 == g.y1) break;
                const int e2 = 2 * err;
                if (e2 >= dy) {
                    err += dy;
                    x0 += sx;
                }
                if (e2 <= dx) {
                    err += dx;
                    y0 += sy;
                }
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void refreshArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"lines", "zoomed"});
    for (std::int64_t n : {100'000, 1'000'000, 4'000'000})
        for (int zoomed : {0, 1}) b->Args({n, zoomed});
    b->Unit(benchmark::kMillisecond);
}

// A click selecting one graphic and the redraw that shows it (the next iteration unselects it
// again): what is kept for the view, sorted lines or culling grid, is not made anew.
void BM_SelectAndRefresh(benchmark::State& state) {
    Scene& s = scene(state.range(0));
    prepare(s, state.range(1) != 0);
    s.view.call("Refresh");
    const quillex::engine::Index g = s.engineDrawing->children(Container::topLevel())[0];
    bool on = false;
    for (auto _ : state) {
        on = !on;
        s.engineDrawing->setSelected(g, on);
        s.view.call("Refresh");
    }
    s.engineDrawing->setSelected(g, false);
}

// The steady whole-view Refresh with the passes capped at `threads`: how a redraw scales.
void BM_RefreshOnThreads(benchmark::State& state) {
    Scene& s = scene(state.range(0));
    prepare(s, false);
    quillex::engine::setUserThreadCap(static_cast<std::size_t>(state.range(1)));
    s.view.call("Refresh");  // the sort, kept for the rest
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        s.view.call("Refresh");
        ms.push_back(millisecondsSince(start));
    }
    quillex::engine::setUserThreadCap(0);
    figures()[key("refresh_on_" + std::to_string(state.range(1)) + "_threads_ms", state.range(0))] =
        median(ms);
}

// The steady whole-view Refresh of the same lines, first all in one colour, then in colour on
// five layers with one line in fifty dashed (its dashes showing), in one run.
void BM_RefreshInColour(benchmark::State& state) {
    Scene s(state.range(0));
    auto steady = [&](int times) {
        s.view.call("Refresh");  // the sort, kept for the rest
        std::vector<double> ms;
        for (int i = 0; i < times; ++i) {
            const auto start = std::chrono::steady_clock::now();
            s.view.call("Refresh");
            ms.push_back(millisecondsSince(start));
        }
        return median(ms);
    };
    figures()[key("refresh_one_colour_ms", state.range(0))] = steady(31);
    quillex::engine::Drawing& d = *s.engineDrawing;
    const quillex::engine::Index dashed =
        d.addLinetype({.name = "DASHED", .description = "", .pattern = {5.0, -2.5}});
    std::vector<std::uint32_t> styles;
    for (int aci = 1; aci <= 5; ++aci) {
        const quillex::engine::Index layer = d.addLayer(
            {.name = "Layer" + std::to_string(aci), .color = quillex::engine::Color::index(aci)});
        styles.push_back(d.internStyle({.layer = layer}));
    }
    const std::uint32_t dashedStyle = d.internStyle({.layer = 1, .linetype = dashed});
    const auto top = d.children(Container::topLevel());
    for (std::size_t i = 0; i < top.size(); ++i)
        d.setStyleIndex(top[i], i % 50 == 0 ? dashedStyle : styles[i % styles.size()]);
    std::vector<double> ms;
    for (auto _ : state) {
        const double m = steady(1);
        ms.push_back(m);
        state.SetIterationTime(m / 1000);
    }
    figures()[key("refresh_in_colour_ms", state.range(0))] = median(ms);
}

// Drawings.Export of the lines shown whole to a PDF beside the same to a PNG, in one run.
void BM_PdfBesidePng(benchmark::State& state) {
    Scene& s = scene(state.range(0));
    quillex::render::Picture picture;
    picture.pixels = {kWidth, kHeight};
    picture.rect = picture.extents(*s.engineDrawing);
    std::vector<double> png, pdf;
    for (auto _ : state) {
        for (const bool asPdf : {false, true}) {
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            const auto start = std::chrono::steady_clock::now();
            asPdf ? picture.pdf(*s.engineDrawing, "bench", out)
                  : picture.png(*s.engineDrawing, out);
            (asPdf ? pdf : png).push_back(millisecondsSince(start));
        }
    }
    figures()[key("png_ms", state.range(0))] = median(png);
    figures()[key("pdf_ms", state.range(0))] = median(pdf);
}

BENCHMARK(BM_Refresh)->Apply(refreshArgs);
BENCHMARK(BM_RefreshInColour)
    ->ArgNames({"lines"})
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Iterations(31)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfBesidePng)
    ->ArgNames({"lines"})
    ->Arg(1'000'000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshOnThreads)
    ->ArgNames({"lines", "threads"})
    ->ArgsProduct({{1'000'000, 4'000'000}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAndRefresh)
    ->ArgNames({"lines", "zoomed"})
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterDrawLines)->Apply(refreshArgs);
BENCHMARK(BM_PlainRasterizer)->Apply(refreshArgs);

// --- PickPoint ----------------------------------------------------------------------------

void BM_PickPoint(benchmark::State& state) {
    Scene& s = scene(state.range(0));
    s.view.call("ZoomExtents");
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> px(0, kWidth), py(0, kHeight);
    std::vector<std::pair<double, double>> points(1024);
    for (auto& p : points) p = {px(rng), py(rng)};
    // The first pick starts the index (a large drawing's is sorted in the background, and
    // picks meanwhile are first picks): the steady ones are timed once it is built.
    s.view.call("PickPoint", points[0].first, points[0].second);
    s.engineDrawing->finishPreparingPicking();
    std::size_t i = 0;
    std::int64_t found = 0;
    for (auto _ : state) {
        const auto& p = points[i++ & 1023];
        const Ref result(s.view.call("PickPoint", p.first, p.second));
        found += result.get("Count").toI4();
    }
    // How many graphics lie within the pick radius: the result's size grows with density.
    state.counters["candidates"] =
        benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PickPoint)
    ->ArgName("graphics")
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(4'000'000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// --- Drawings.Open ------------------------------------------------------------------------

// A file of n short random lines written by qxdgen, made once per run; or a mixed one, half of
// its graphics lines and the rest polylines with bulges, circles, arcs and texts.
const std::string& largeFile(std::int64_t lines, bool mixed = false) {
    static std::map<std::pair<std::int64_t, bool>, std::string> paths;
    std::string& path = paths[{lines, mixed}];
    if (path.empty()) {
        path = (std::filesystem::temp_directory_path() /
                ("bench_host_" + std::to_string(::getpid()) + "_" + std::to_string(lines) +
                 (mixed ? "_mixed" : "") + ".qxd"))
                   .string();
        const std::string command = std::string(QXDGEN) + (mixed ? " --mixed" : "") + " --lines " +
                                    std::to_string(lines) + " --seed 1 " + path;
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "qxdgen failed\n");
        std::atexit([] {
            for (const auto& [n, p] : paths) std::filesystem::remove(p);
        });
    }
    return path;
}

// The figure of a drawing of n graphics, lines or mixed.
std::string drawingKey(const std::string& name, std::int64_t n, bool mixed) {
    return key(mixed ? name + "_mixed" : name, n);
}

std::string readAll(const std::string& path) {
    std::string bytes(std::filesystem::file_size(path), '\0');
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return bytes;
}

void BM_PlainRead(benchmark::State& state) {
    const std::string& path = largeFile(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(readAll(path));
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

// The floor of Drawings.Open: the file read into fresh memory and parsed by a fresh parser,
// as an open does, so that both pay for the read and for touching new memory. In
// milliseconds; false when the file could not be read or parsed.
bool coldParse(const std::string& path, double& ms) {
    malloc_trim(0);
    const auto start = std::chrono::steady_clock::now();
    simdjson::padded_string bytes;
    if (simdjson::padded_string::load(path).get(bytes) != simdjson::SUCCESS) return false;
    simdjson::dom::parser parser;
    simdjson::dom::element doc;
    if (parser.parse(bytes).get(doc) != simdjson::SUCCESS) return false;
    benchmark::DoNotOptimize(doc);
    ms = millisecondsSince(start);
    return true;
}

void BM_ColdParse(benchmark::State& state) {
    const std::string& path = largeFile(state.range(0));
    std::vector<double> ms;
    for (auto _ : state) {
        double t = 0;
        if (!coldParse(path, t)) state.SkipWithError("cold parse");
        ms.push_back(t);
        state.SetIterationTime(t / 1000);
    }
    figures()[key("cold_parse_ms", state.range(0))] = median(ms);
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

// One read of the file into a fresh drawing on `threads` threads (0: as many as it is worth), in
// milliseconds.
double readQxd(const std::string& path, std::size_t threads) {
    malloc_trim(0);
    quillex::file::ReadOptions options;
    options.threads = threads;
    options.preparePicking = false;
    const auto start = std::chrono::steady_clock::now();
    quillex::engine::Drawing d;
    quillex::file::readDrawingFile(path, d, options);
    return millisecondsSince(start);
}

void BM_ReadQxdOnThreads(benchmark::State& state) {
    const std::int64_t lines = state.range(0);
    const bool mixed = state.range(1) != 0;
    const std::string& path = largeFile(lines, mixed);
    std::vector<double> ones, threaded, ratios;
    for (auto _ : state) {
        ones.push_back(readQxd(path, 1));
        threaded.push_back(readQxd(path, 0));
        ratios.push_back(threaded.back() / ones.back());
        state.SetIterationTime(threaded.back() / 1000);
    }
    figures()[drawingKey("read_one_thread_ms", lines, mixed)] = median(ones);
    figures()[drawingKey("read_threads_ms", lines, mixed)] = median(threaded);
    figures()[drawingKey("read_threads_over_one", lines, mixed)] = median(ratios);
    state.counters["one_thread_ms"] = median(ones);
    state.counters["threads_over_one"] = median(ratios);
    state.counters["threads"] = static_cast<double>(quillex::engine::threadCap());
}

void BM_DrawingsOpen(benchmark::State& state) {
    qtApp();
    const std::int64_t lines = state.range(0);
    const std::string& path = largeFile(lines);
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    Ref app(quillex::objects::createApplication());
    Ref drawings(app.get("Drawings"));
    double returned = 0, kept = 0, peak = 0;
    // Each open follows a cold parse of the same file, so that the two meet the same load on a
    // shared machine: the ratio is the median of the pairs'.
    std::vector<double> ms, ratios;
    for (auto _ : state) {
        double parse = 0;
        if (!coldParse(path, parse)) state.SkipWithError("cold parse");
        malloc_trim(0);
        resetPeak();
        const Resident before = resident();
        const auto start = std::chrono::steady_clock::now();
        Ref d(drawings.call("Open", automation::toUtf16(path)));
        ms.push_back(millisecondsSince(start));
        ratios.push_back(ms.back() / parse);
        state.SetIterationTime(ms.back() / 1000);
        malloc_trim(0);
        returned = static_cast<double>(resident().now - before.now);
        // Once the pick index the open started on a worker is built: what the drawing keeps,
        // and the peak of the whole open, that sort included.
        quillex::objects::engineOf(app.object())->activeDrawing()->finishPreparingPicking();
        const Resident after = resident();
        malloc_trim(0);
        kept = static_cast<double>(resident().now - before.now);
        peak = static_cast<double>(after.peak - before.now);
        d.call("Close", false);
    }
    figures()[key("open_ms", lines)] = median(ms);
    figures()[key("open_over_cold_parse", lines)] = median(ratios);
    state.counters["open_over_cold_parse"] = median(ratios);
    state.counters["returned_bytes_per_line"] = returned / static_cast<double>(lines);
    state.counters["kept_bytes_per_line"] = kept / static_cast<double>(lines);
    state.counters["peak_bytes_per_line"] = peak / static_cast<double>(lines);
    state.counters["peak_over_kept"] = kept > 0 ? peak / kept : 0;
    figures()[key("returned_bytes_per_line", lines)] = returned / static_cast<double>(lines);
    figures()[key("kept_bytes_per_line", lines)] = kept / static_cast<double>(lines);
    figures()[key("peak_over_kept", lines)] = kept > 0 ? peak / kept : 0;
    state.SetBytesProcessed(state.iterations() * size);
}

enum class After { Refresh, Pick, AddLine, ZoomedRefresh };

// The first call after a fresh open, timed alone, in a bound 1920x1080 view showing the whole
// drawing: a Refresh, a PickPoint in the middle, or an AddLineSingle; or, once the whole view
// is drawn, the first Refresh zoomed in on a corner (a tenth of the width), which needs the
// culling grid. After a first Refresh the steady Refresh of the same view is measured too, as
// the median of the ones that follow.
void firstAfterOpen(benchmark::State& state, After what) {
    qtApp();
    const std::int64_t lines = state.range(0);
    const bool mixed = state.range(1) != 0;
    const std::string& path = largeFile(lines, mixed);
    Ref app(quillex::objects::createApplication());
    Ref drawings(app.get("Drawings"));
    platform::PictureBox box;
    box.resize(kWidth, kHeight);
    box.surface();
    std::vector<double> firsts, steadies;
    for (auto _ : state) {
        Ref d(drawings.call("Open", automation::toUtf16(path)));
        Ref view(Ref(d.get("Views")).call("Add"));
        view.put("AutoFit", false);
        view.put("WindowHandle", std::int32_t{box.handle()});
        view.call("ZoomExtents");
        Ref graphics(d.get("Graphics"));
        if (what == After::ZoomedRefresh) {
            view.call("Refresh");  // as the window paints first
            zoomIntoCorner(view);
        }
        const auto start = std::chrono::steady_clock::now();
        switch (what) {
            case After::ZoomedRefresh:
            case After::Refresh:
                view.call("Refresh");
                break;
            case After::Pick:
                benchmark::DoNotOptimize(view.call("PickPoint", kWidth / 2.0, kHeight / 2.0));
                break;
            case After::AddLine:
                benchmark::DoNotOptimize(
                    graphics.call("AddLineSingle", 1.0, 2.0, 0.0, 3.0, 4.0, 0.0));
                break;
        }
        firsts.push_back(millisecondsSince(start));
        state.SetIterationTime(firsts.back() / 1000);
        if (what == After::Refresh || what == After::ZoomedRefresh) {
            std::vector<double> steady;
            for (int i = 0; i < 5; ++i) {
                const auto t = std::chrono::steady_clock::now();
                view.call("Refresh");
                steady.push_back(millisecondsSince(t));
            }
            steadies.push_back(median(steady));
        }
        view.put("WindowHandle", std::int32_t{0});
        d.call("Close", false);
    }
    const double first = median(firsts);
    state.counters["first_median_ms"] = first;
    const char* names[] = {"first_refresh_ms", "first_pick_ms", "first_add_line_ms",
                           "first_zoomed_refresh_ms"};
    figures()[drawingKey(names[static_cast<int>(what)], lines, mixed)] = first;
    if (!steadies.empty()) {
        const double steady = median(steadies);
        state.counters["steady_median_ms"] = steady;
        state.counters["first_over_steady"] = first / steady;
        figures()[drawingKey(
            what == After::ZoomedRefresh ? "steady_zoomed_refresh_ms" : "steady_refresh_ms", lines,
            mixed)] = steady;
    }
}
void BM_FirstRefreshAfterOpen(benchmark::State& state) {
    firstAfterOpen(state, After::Refresh);
}
void BM_FirstZoomedRefreshAfterOpen(benchmark::State& state) {
    firstAfterOpen(state, After::ZoomedRefresh);
}
void BM_FirstPickAfterOpen(benchmark::State& state) {
    firstAfterOpen(state, After::Pick);
}
void BM_FirstAddLineAfterOpen(benchmark::State& state) {
    firstAfterOpen(state, After::AddLine);
}

void openArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"lines", "mixed"})
        ->Args({1'000'000, 0})
        ->Args({4'000'000, 0})
        ->Unit(benchmark::kMillisecond);
}
// And the mixed drawing of 1M graphics.
void mixedArgs(benchmark::internal::Benchmark* b) {
    openArgs(b);
    b->Args({1'000'000, 1});
}

BENCHMARK(BM_PlainRead)->Apply(openArgs);
BENCHMARK(BM_ColdParse)->Apply(openArgs)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ReadQxdOnThreads)->Apply(mixedArgs)->UseManualTime()->Iterations(5);
BENCHMARK(BM_DrawingsOpen)->Apply(openArgs)->UseManualTime()->Iterations(5);
BENCHMARK(BM_FirstRefreshAfterOpen)->Apply(mixedArgs)->UseManualTime()->Iterations(3);
BENCHMARK(BM_FirstZoomedRefreshAfterOpen)->Apply(mixedArgs)->UseManualTime()->Iterations(3);
BENCHMARK(BM_FirstPickAfterOpen)->Apply(openArgs)->UseManualTime()->Iterations(3);
BENCHMARK(BM_FirstAddLineAfterOpen)->Apply(openArgs)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& f = figures();
    for (const auto& [n, mixed] :
         {std::pair{1'000'000, false}, {4'000'000, false}, {1'000'000, true}}) {
        const std::string lines = std::to_string(n / 1'000'000) + "M" + (mixed ? " mixed" : "");
        auto k = [n, mixed](const std::string& name) { return drawingKey(name, n, mixed); };
        printRatio("first Refresh / steady Refresh, " + lines, k("first_refresh_ms"),
                   k("steady_refresh_ms"), 1.5);
        const std::string oneThread = k("refresh_on_1_threads_ms");
        for (int t : {2, 4, 8})
            if (f.count(oneThread) && f.count(k("refresh_on_" + std::to_string(t) + "_threads_ms")))
                std::printf(
                    "%-46s %5.2f (goal >= %.1f)\n",
                    ("steady Refresh, 1 thread / " + std::to_string(t) + ", " + lines).c_str(),
                    f[oneThread] / f[k("refresh_on_" + std::to_string(t) + "_threads_ms")],
                    0.7 * t);
        if (f.count(k("steady_refresh_ms")))
            std::printf("%-46s %8.3f ms (goal <= %d)\n", ("steady Refresh, " + lines).c_str(),
                        f[k("steady_refresh_ms")], n == 1'000'000 ? 5 : 16);
        printRatio("steady Refresh in colour / in one, " + lines, k("refresh_in_colour_ms"),
                   k("refresh_one_colour_ms"), 1.2);
        printRatio("PDF / PNG of the whole view, " + lines, k("pdf_ms"), k("png_ms"), 2);
        printRatio("first / steady zoomed-in Refresh, " + lines, k("first_zoomed_refresh_ms"),
                   k("steady_zoomed_refresh_ms"), 0);
        printRatio("Drawings.Open / cold parse, " + lines, k("open_ms"), k("cold_parse_ms"), 1.3);
        if (f.count(k("read_threads_over_one")))
            std::printf("%-46s %5.2f (goal <= 0.60), %.0f / %.0f ms\n",
                        (".qxd read, threads / one thread, " + lines).c_str(),
                        f[k("read_threads_over_one")], f[k("read_threads_ms")],
                        f[k("read_one_thread_ms")]);
        if (f.count(k("open_over_cold_parse")))
            std::printf("%-46s %5.2f (goal <= 1.30)\n",
                        ("Drawings.Open / cold parse just before, " + lines).c_str(),
                        f[k("open_over_cold_parse")]);
        if (f.count(k("peak_over_kept")))
            std::printf(
                "%-46s %5.2f (goal <= 1.50), kept %.1f B/line (goal <= 100); %.1f as "
                "Open returns, with the boxes its pick index sorts meanwhile\n",
                ("peak RSS during Open / RSS kept, " + lines).c_str(), f[k("peak_over_kept")],
                f[k("kept_bytes_per_line")], f[k("returned_bytes_per_line")]);
        if (f.count(k("first_pick_ms")))
            std::printf("%-46s %8.3f ms (goal <= 50)\n", ("first PickPoint, " + lines).c_str(),
                        f[k("first_pick_ms")]);
    }
    return 0;
}
