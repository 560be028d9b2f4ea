// bench_draftbench: the drawing area's MouseMove with a first point held, on a 1920x1080 area
// with a 1M-line drawing open, beside the two bare invert line draws it makes; and start-up
// from Main to the main window shown, beside a bare Qt main window of its size, shown and
// painted.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <memory>

#include "draftbench/shell/frmmain.h"
#include "draftbench/shell/mainmodule.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "platform/twips.h"

#ifndef QXDGEN_PATH
#define QXDGEN_PATH ""
#endif

namespace {

constexpr int kAreaWidth = 1920;
constexpr int kAreaHeight = 1080;
constexpr int kLines = 1'000'000;

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// A 1M-line drawing file, written by the project's generator.
QString largeDrawing() {
    static QString path;
    if (!path.isEmpty() || QString(QXDGEN_PATH).isEmpty()) return path;
    const QString file = scratch().filePath("lines.qxd");
    const int rc = QProcess::execute(QXDGEN_PATH, {"--lines", QString::number(kLines), file});
    if (rc == 0) path = file;
    return path;
}

// The main window with the large drawing open and a first point held at the area's centre.
struct Workbench {
    platform::MessageCapture boxes;
    draftbench::EngineModule engine;
    std::unique_ptr<draftbench::frmMain> form;
    std::int64_t lines = 0;

    Workbench() {
        form = draftbench::Main(engine);
        form->resize(kAreaWidth + 400, kAreaHeight + 200);
        QCoreApplication::processEvents();
        form->picBox->resize(kAreaWidth, kAreaHeight);
        QCoreApplication::processEvents();
        const QString file = largeDrawing();
        if (!file.isEmpty()) {
            platform::FileDialogCapture dialog;
            dialog.answer(file);
            form->mnuFileOpen->trigger();
        } else {
            form->mnuFileNew->trigger();
            const host::Graphics g = engine.CurrentDrawing.Graphics();
            for (int i = 0; i < kLines; ++i) {
                const double x = (i % 1000) * 1.0, y = (i / 1000) * 1.0;
                g.AddLineSingle(x, y, 0, x + 0.5, y + 0.5, 0);
            }
            form->mnuViewZoomExtents->trigger();
        }
        if (engine.CurrentDrawing) lines = engine.CurrentDrawing.Graphics().Count();
        form->mnuInsertLineSingle->trigger();
        press(QPointF(kAreaWidth / 2.0, kAreaHeight / 2.0));
    }
    ~Workbench() { form->mnuFileExit_Click(); }

    void press(QPointF at) {
        QMouseEvent down(QEvent::MouseButtonPress, at, form->picBox->mapToGlobal(at),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->picBox, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, form->picBox->mapToGlobal(at),
                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(form->picBox, &up);
    }
};

Workbench& workbench() {
    static Workbench w;
    return w;
}

// The pointer runs around the area's border, so each band crosses the whole area.
QPointF around(std::int64_t i) {
    const int perimeter = 2 * (kAreaWidth + kAreaHeight);
    int p = static_cast<int>(i % perimeter);
    if (p < kAreaWidth) return {double(p), 0};
    p -= kAreaWidth;
    if (p < kAreaHeight) return {double(kAreaWidth - 1), double(p)};
    p -= kAreaHeight;
    if (p < kAreaWidth) return {double(kAreaWidth - 1 - p), double(kAreaHeight - 1)};
    p -= kAreaWidth;
    return {0, double(kAreaHeight - 1 - p)};
}

void BM_MouseMoveWithFirstPoint(benchmark::State& state) {
    Workbench& w = workbench();
    if (!w.engine.CurrentView || !w.form->routines().state().FirstPointSet) {
        state.SkipWithError("no drawing or no first point");
        return;
    }
    std::int64_t i = 0;
    for (auto _ : state) {
        const QPointF at = around(i++);
        QMouseEvent move(QEvent::MouseMove, at, w.form->picBox->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w.form->picBox, &move);
    }
    state.counters["lines"] = double(w.lines);
    state.counters["area_px"] = double(w.form->picBox->width() * w.form->picBox->height());
}
BENCHMARK(BM_MouseMoveWithFirstPoint)->Unit(benchmark::kMicrosecond);

// The floor: the two invert line draws a move makes (erase the old band, draw the new one).
void BM_TwoInvertLines(benchmark::State& state) {
    Workbench& w = workbench();
    platform::PictureBox& box = *w.form->picBox;
    box.setDrawMode(platform::DrawMode::Invert);
    const QPointF from(kAreaWidth / 2.0, kAreaHeight / 2.0);
    QPointF last = from;
    std::int64_t i = 0;
    for (auto _ : state) {
        const QPointF at = around(i++);
        box.line(from.x(), from.y(), last.x(), last.y());
        box.line(from.x(), from.y(), at.x(), at.y());
        last = at;
    }
}
BENCHMARK(BM_TwoInvertLines)->Unit(benchmark::kMicrosecond);

// Counts the paint events a window receives.
struct PaintCounter : QObject {
    std::int64_t count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

// Mean start-up times in milliseconds, for the ratio printed at the end.
double g_mainMs = 0;
double g_bareMs = 0;

void recordMean(benchmark::State& state, double totalSeconds, double& into) {
    if (state.iterations() > 0) into = totalSeconds * 1000.0 / double(state.iterations());
}

// Start-up from the beginning of Main to the main window shown (the splash shown and
// repainted, the engine created, frmMain built and shown). Closing the window afterwards is
// not timed.
void BM_StartUpMain(benchmark::State& state) {
    platform::MessageCapture boxes;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        draftbench::EngineModule engine;
        std::unique_ptr<draftbench::frmMain> form = draftbench::Main(engine);
        QCoreApplication::processEvents();
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
        form->mnuFileExit_Click();
        form.reset();
        QCoreApplication::processEvents();
    }
    recordMean(state, total, g_mainMs);
}
BENCHMARK(BM_StartUpMain)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor: constructing and showing a bare Qt main window, at the size frmMain opens with
// on a first run (6500 x 6500 twips) and painted once, as frmMain is before Main returns.
void BM_StartUpBareMainWindow(benchmark::State& state) {
    const QSize size(platform::twipsToPixelsX(6500), platform::twipsToPixelsY(6500));
    PaintCounter paints;
    double total = 0;
    bool exposed = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto window = std::make_unique<QMainWindow>();
        window->installEventFilter(&paints);
        window->resize(size);
        window->show();
        window->repaint();
        QCoreApplication::processEvents();
        const auto end = std::chrono::steady_clock::now();
        exposed = exposed && window->windowHandle() && window->windowHandle()->isExposed();
        const double seconds = std::chrono::duration<double>(end - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
        window.reset();
        QCoreApplication::processEvents();
    }
    if (!exposed) state.SkipWithError("the window was not exposed");
    state.counters["paints"] =
        benchmark::Counter(double(paints.count), benchmark::Counter::kAvgIterations);
    state.counters["width_px"] = size.width();
    state.counters["height_px"] = size.height();
    recordMean(state, total, g_bareMs);
}
BENCHMARK(BM_StartUpBareMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The benchmark's window geometry must not replace the user's stored one.
    qputenv("XDG_CONFIG_HOME", scratch().path().toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setApplicationName("Draftbench");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_mainMs > 0 && g_bareMs > 0)
        std::printf("start-up: Main %.3f ms, bare main window %.3f ms, ratio %.1f\n", g_mainMs,
                    g_bareMs, g_mainMs / g_bareMs);
    return 0;
}
