// bench_draft: the host window's drafting costs beside their floors, measured in the same run.
//
//   Snap   the object snap search one mouse move makes (every kind on, from a rubber band's
//          base) at 100k and 1M short lines seen whole on 1920 pixels, beside the pick-index
//          query it starts from (the same point, radius and candidate limit).
//
// The ratios and goals are printed at the end.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "quillex/engine/drawing.h"
#include "snaps.h"

namespace {

using bench::figures;
using bench::key;
using quillex::app::SnapKind;
using quillex::app::SnapKinds;
using quillex::engine::Container;
using quillex::engine::Drawing;
using quillex::engine::Point3;
using quillex::engine::Projection;

constexpr double kSide = 1000;           // the drawing's square
constexpr double kPixels = 1920;         // the window it shows whole in
constexpr double kApertureRadius = 5.0;  // pixels

struct Scene {
    Drawing drawing;
    std::vector<std::pair<double, double>> pointer;  // where the mouse moves
};

// Lines up to 10 units long, anywhere in the square; the pick index built.
Scene& scene(std::int64_t lines) {
    static std::map<std::int64_t, std::unique_ptr<Scene>> scenes;
    auto& s = scenes[lines];
    if (s) return *s;
    s = std::make_unique<Scene>();
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> at(0, kSide), step(-5, 5);
    s->drawing.reserve(static_cast<std::size_t>(lines), static_cast<std::size_t>(2 * lines));
    for (std::int64_t i = 0; i < lines; ++i) {
        const double x = at(rng), y = at(rng);
        s->drawing.addLine(Container::topLevel(), {x, y, 0}, {x + step(rng), y + step(rng), 0});
    }
    s->drawing.pick(Projection{}, 0, 0, 1, 1);
    s->drawing.finishPreparingPicking();
    s->drawing.pick(Projection{}, 0, 0, 1, 1);
    for (int i = 0; i < 1024; ++i) s->pointer.emplace_back(at(rng), at(rng));
    return *s;
}

constexpr double radius() {
    return kApertureRadius * kSide / kPixels;
}

void BM_SnapSearch(benchmark::State& state) {
    Scene& s = scene(state.range(0));
    SnapKinds all;
    for (int k = 0; k < quillex::app::kSnapKindCount; ++k) all.set(static_cast<SnapKind>(k), true);
    std::size_t i = 0;
    std::int64_t found = 0;
    for (auto _ : state) {
        const auto& p = s.pointer[i++ & 1023];
        const auto snap = quillex::app::findSnap(
            s.drawing, Projection{},
            {p.first, p.second, radius(), all, Point3{p.first + 20, p.second + 30, 0}});
        found += snap.has_value();
        benchmark::DoNotOptimize(snap);
    }
    state.counters["snapped"] =
        benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}

// The floor: the pick-index query the search starts from.
void BM_PickFloor(benchmark::State& state) {
    Scene& s = scene(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& p = s.pointer[i++ & 1023];
        benchmark::DoNotOptimize(s.drawing.pick(Projection{}, p.first, p.second, radius(), 16));
    }
}

void lineCounts(benchmark::internal::Benchmark* b) {
    b->ArgName("lines")->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_PickFloor)->Apply(lineCounts);
BENCHMARK(BM_SnapSearch)->Apply(lineCounts);

// Keeps each run's mean time per iteration, in milliseconds, as a figure.
class Figures : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const std::string name = r.benchmark_name();
            const auto slash = name.find('/');
            const std::string what = name.substr(0, slash);
            const std::int64_t lines = std::stoll(name.substr(name.rfind(':') + 1));
            const double ms = r.GetAdjustedRealTime() / 1000;  // the unit is microseconds
            if (what == "BM_SnapSearch") figures()[key("snap_ms", lines)] = ms;
            if (what == "BM_PickFloor") figures()[key("pick_ms", lines)] = ms;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Figures reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto& f = figures();
    for (const std::int64_t n : {100'000, 1'000'000}) {
        const std::string lines = n == 100'000 ? "100k" : "1M";
        bench::printRatio("snap search / pick-index query, " + lines, key("snap_ms", n),
                          key("pick_ms", n), 0);
        if (f.count(key("snap_ms", n)))
            std::printf("%-46s %8.4f ms (goal <= 2)\n",
                        ("snap search per mouse move, " + lines).c_str(), f[key("snap_ms", n)]);
    }
    return 0;
}
