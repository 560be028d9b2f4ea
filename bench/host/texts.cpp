// 25k texts drawn beside 25k lines of the same drawing (one line under each text, as long as
// the text), in one run: the texts' cost over the lines', the whole drawing in view and zoomed
// in on a sixteenth of it.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "quillex/engine/drawing.h"
#include "quillex/render/render.h"

namespace {

using quillex::engine::Container;

constexpr int kSide = 158;  // texts a row: 158 x 158 is about 25k
constexpr double kPitch = 10, kHeight = 2.5, kLength = 12;

double drawMs(const quillex::engine::Drawing& d, const quillex::engine::View& v, QImage& img) {
    std::vector<double> ms;
    for (int i = 0; i < 9; ++i) {
        const auto start = std::chrono::steady_clock::now();
        quillex::render::renderView(d, v, img);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::nth_element(ms.begin(), ms.begin() + 4, ms.end());
    return ms[4];
}

void BM_TextsBesideLines(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "bench_host";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) new QGuiApplication(argc, argv);
    const bool zoomed = state.range(0) != 0;
    quillex::engine::Drawing texts, lines;
    for (int row = 0; row < kSide; ++row)
        for (int column = 0; column < kSide; ++column) {
            const double x = column * kPitch, y = row * kPitch;
            texts.addText(Container::topLevel(), "R-" + std::to_string(row * kSide + column),
                          {x, y, 0}, kHeight, 0);
            lines.addLine(Container::topLevel(), {x, y, 0}, {x + kLength, y, 0});
        }
    quillex::engine::View v;
    v.pixelWidth = 1920;
    v.pixelHeight = 1080;
    v.fit(lines.viewExtents(v.projection()));
    if (zoomed) v.rect = {v.rect.left, v.rect.top, v.rect.width / 4, v.rect.height / 4};
    QImage img(1920, 1080, QImage::Format_RGB32);
    double textsMs = 0, linesMs = 0;
    for (auto _ : state) {
        linesMs = drawMs(lines, v, img);
        textsMs = drawMs(texts, v, img);
    }
    state.counters["lines_ms"] = linesMs;
    state.counters["texts_ms"] = textsMs;
    state.counters["texts_over_lines"] = textsMs / linesMs;  // goal <= 3
}

BENCHMARK(BM_TextsBesideLines)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
