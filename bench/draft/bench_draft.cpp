// bench_draft: the host window's drafting costs beside their floors, measured in the same run.
//
//   Snap   the object snap search one mouse move makes (every kind on, from a rubber band's
//          base) at 100k and 1M short lines seen whole on 1920 pixels, beside the pick-index
//          query it starts from (the same point, radius and candidate limit).
//   Modify MOVE and COPY of 100k selected lines as the window does them, one undo step each
//          (UndoRecord.TransformSelected through the automation objects, opened and closed),
//          beside the engine copying the same graphics untransformed and unrecorded.
//   Edit   Edit > Select All and Edit > Delete of 100k lines as the window does them
//          (Graphics.SelectAll; UndoRecord.RemoveSelected, one undo step) and undoing the
//          delete, beside the engine walking the top level and flagging each line selected.
//
// The ratios and goals are printed at the end.

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "automation/ref.h"
#include "bench/figures.h"
#include "quillex/engine/drawing.h"
#include "quillex/objects/host.h"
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

// --- Modify -----------------------------------------------------------------------------------

constexpr std::int64_t kModified = 100'000;

struct ModifyScene {
    automation::Ref app{quillex::objects::createApplication()};
    automation::Ref drawing{automation::Ref(app.get("Drawings")).call("Add")};
    Drawing* engine = nullptr;
    std::vector<quillex::engine::Index> lines;

    ModifyScene() {
        engine = quillex::objects::engineOf(app.object())->activeDrawing();
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> at(0, kSide), step(-5, 5);
        for (std::int64_t i = 0; i < kModified; ++i) {
            const double x = at(rng), y = at(rng);
            lines.push_back(engine->addLine(Container::topLevel(), {x, y, 0},
                                            {x + step(rng), y + step(rng), 0}));
        }
    }
    void selectAll() {
        for (const auto g : engine->children(Container::topLevel())) engine->setSelected(g, true);
    }
};

ModifyScene& modifyScene() {
    static ModifyScene s;
    return s;
}

// MOVE (keep 0) or COPY (keep 1) of every line; each iteration's step is undone, untimed.
void BM_TransformSelected(benchmark::State& state) {
    ModifyScene& s = modifyScene();
    const bool keep = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.selectAll();
        state.ResumeTiming();
        const automation::Ref record(s.drawing.call("AddUndoRecord", u"Move"));
        record.call("TransformSelected", keep, 1.0, 0.0, 0.0, 1.0, 12.5, -3.0);
        record.call("Close");
        state.PauseTiming();
        s.drawing.call("Undo", std::int32_t{1});
        state.ResumeTiming();
    }
}

// The floor: the engine copying the same graphics, nothing else.
void BM_CopyFloor(benchmark::State& state) {
    ModifyScene& s = modifyScene();
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<quillex::engine::Index> lines(
            s.engine->children(Container::topLevel()).begin(),
            s.engine->children(Container::topLevel()).end());
        const auto record = s.engine->openUndoRecord("floor");
        state.ResumeTiming();
        for (const auto g : lines) s.engine->copyGraphic(g, Container::topLevel());
        state.PauseTiming();
        // Back to the lines alone: the copies into an undo step that is undone.
        const auto children = s.engine->children(Container::topLevel());
        const std::vector<quillex::engine::Index> copies(children.begin() + lines.size(),
                                                         children.end());
        for (const auto c : copies) s.engine->addToUndoRecord(record, c);
        s.engine->closeUndoRecord(record);
        s.engine->undo(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CopyFloor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TransformSelected)
    ->ArgName("keep")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// --- Edit -------------------------------------------------------------------------------------

void BM_SelectAll(benchmark::State& state) {
    ModifyScene& s = modifyScene();
    const automation::Ref graphics(s.drawing.get("Graphics"));
    for (auto _ : state) {
        graphics.call("SelectAll");
        state.PauseTiming();
        s.engine->unselectAll();
        state.ResumeTiming();
    }
}

// Delete (undo 0) or the undo of a delete (undo 1) of every line.
void BM_Delete(benchmark::State& state) {
    ModifyScene& s = modifyScene();
    const bool timeUndo = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.selectAll();
        if (!timeUndo) state.ResumeTiming();
        const automation::Ref record(s.drawing.call("AddUndoRecord", u"Delete"));
        record.call("RemoveSelected");
        record.call("Close");
        if (!timeUndo) state.PauseTiming();
        if (timeUndo) state.ResumeTiming();
        s.drawing.call("Undo", std::int32_t{1});
        if (!timeUndo) state.ResumeTiming();
    }
}

// The floor: the engine flagging every top-level line selected, nothing else.
void BM_SelectFloor(benchmark::State& state) {
    ModifyScene& s = modifyScene();
    for (auto _ : state) {
        s.selectAll();
        state.PauseTiming();
        s.engine->unselectAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectFloor)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Delete)->ArgName("undo")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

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
            // "BM_SnapSearch/lines:100000", "BM_TransformSelected/keep:1/iterations:5"
            const auto number = [&](const char* label) -> std::int64_t {
                const auto at = name.find(label);
                return at == std::string::npos ? 0
                                               : std::stoll(name.substr(at + std::strlen(label)));
            };
            const std::int64_t arg = what == "BM_TransformSelected" ? number("keep:")
                                     : what == "BM_Delete"          ? number("undo:")
                                                                    : number("lines:");
            const double us =
                r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMillisecond ? 1000 : 1);
            const double ms = us / 1000;
            if (what == "BM_SnapSearch") figures()[key("snap_ms", arg)] = ms;
            if (what == "BM_PickFloor") figures()[key("pick_ms", arg)] = ms;
            if (what == "BM_TransformSelected") figures()[arg ? "copy_ms" : "move_ms"] = ms;
            if (what == "BM_CopyFloor") figures()["copy_floor_ms"] = ms;
            if (what == "BM_SelectFloor") figures()["select_floor_ms"] = ms;
            if (what == "BM_SelectAll") figures()["select_all_ms"] = ms;
            if (what == "BM_Delete") figures()[arg ? "undo_delete_ms" : "delete_ms"] = ms;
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
    for (const char* what : {"move", "copy"}) {
        const std::string ms = std::string(what) + "_ms";
        bench::printRatio(std::string(what) + " of 100k selected / engine copy", ms,
                          "copy_floor_ms", 0);
        if (f.count(ms))
            std::printf("%-46s %8.1f ms (goal < 500)\n",
                        (std::string(what) + " of 100k selected, one undo step").c_str(), f[ms]);
    }
    for (const auto& [what, ms] : {std::pair{"select all of 100k", "select_all_ms"},
                                   {"delete of 100k selected", "delete_ms"},
                                   {"undo of that delete", "undo_delete_ms"}}) {
        bench::printRatio(std::string(what) + " / engine select", ms, "select_floor_ms", 0);
        if (f.count(ms)) std::printf("%-46s %8.1f ms\n", what, f[ms]);
    }
    return 0;
}
