// One rubber-band step of the line tool (erase the last line, draw the new one, both 1 pixel in
// Invert mode across a 1920x1080 picture box) beside the same two lines drawn with a bare
// QPainter on an image of the same size: the floor.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "platform/picturebox.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The band's end moves a little every step, as the mouse does.
QLineF band(int step) {
    return {0, 0, kWidth - 1.0 - step % 64, kHeight - 1.0 - step % 32};
}

void painterLines(benchmark::State& state, bool invert) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    int step = 0;
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setPen(QPen(Qt::blue, 1));
        if (invert) painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.drawLine(band(step));
        painter.drawLine(band(step + 1));
        painter.end();
        ++step;
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The floor: the same two lines in Invert mode with a bare QPainter.
void BM_QPainterInvertLines(benchmark::State& state) {
    painterLines(state, true);
}
BENCHMARK(BM_QPainterInvertLines);

// For reference: QPainter's fastest case, two copy-pen lines.
void BM_QPainterCopyLines(benchmark::State& state) {
    painterLines(state, false);
}
BENCHMARK(BM_QPainterCopyLines);

void rubberBand(benchmark::State& state, bool showOnScreen) {
    platform::PictureBox box;
    box.resize(kWidth, kHeight);
    if (showOnScreen) box.show();
    box.cls();
    box.setDrawMode(platform::DrawMode::Invert);
    box.setDrawWidth(1);
    box.setForeColor(Qt::blue);
    int step = 0;
    for (auto _ : state) {
        const QLineF erase = band(step), draw = band(step + 1);
        box.line(erase.x1(), erase.y1(), erase.x2(), erase.y2());
        box.line(draw.x1(), draw.y1(), draw.x2(), draw.y2());
        if (showOnScreen) QCoreApplication::processEvents();
        ++step;
        benchmark::DoNotOptimize(box.surface().constBits());
    }
}

// The step on the surface: what the goal compares with the floor.
void BM_PictureBoxRubberBandStep(benchmark::State& state) {
    rubberBand(state, false);
}
BENCHMARK(BM_PictureBoxRubberBandStep);

// The same with the widget shown and its screen copy done every step (for information).
void BM_PictureBoxRubberBandStepShown(benchmark::State& state) {
    rubberBand(state, true);
}
BENCHMARK(BM_PictureBoxRubberBandStepShown);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
