// bench_draftbench: the drawing area's MouseMove with a first point held, on a 1920x1080 area
// with a 1M-line drawing open, beside the two bare invert line draws it makes; and start-up
// of the draftbench program as whole processes from exec to the main window painted, beside a
// minimal Qt Widgets program showing a main window of the same size (startup_floor).
//
//   bench_draftbench [--draftbench=PROGRAM] [benchmark options]

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "draftbench/shell/frmmain.h"
#include "draftbench/shell/mainmodule.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"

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

std::unique_ptr<Workbench> g_workbench;

Workbench& workbench() {
    if (!g_workbench) g_workbench = std::make_unique<Workbench>();
    return *g_workbench;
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

// --- Start-up, as whole processes ------------------------------------------------------

// Starts a program with its standard output on a pipe and the paint watcher preloaded, and
// waits for its first line; the seconds from just before the exec to that line, and the line.
// The program exits by itself once its main window has been painted.
struct Started {
    double seconds = -1;
    std::string line;
};
Started startAndWaitForLine(const std::vector<std::string>& args) {
    static const std::vector<std::string> environment = [] {
        std::vector<std::string> env{std::string("LD_PRELOAD=") + PAINTWATCH_PATH};
        for (char** e = environ; *e != nullptr; ++e)
            if (!std::string_view(*e).starts_with("LD_PRELOAD=")) env.emplace_back(*e);
        return env;
    }();
    std::vector<char*> envp;
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    Started s;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc == 0) {
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n') s.line += c;
        s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !s.line.starts_with("painted"))
            s.seconds = -1;
    }
    ::close(out[0]);
    return s;
}

std::string g_draftbench = DRAFTBENCH_PATH;  // the program timed; --draftbench=PATH for another
std::string g_floor = STARTUP_FLOOR_PATH;    // the minimal Qt Widgets program beside it

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
struct StartUpMedians {
    double draftbench = 0, emptyFloor = 0, widgetsFloor = 0;
} g_startUp;

// Draftbench from exec to its main window shown and painted, beside the minimal Qt program
// showing a main window of the same size, empty and with the same kinds of widgets; each a
// fresh process, taken in turns so that a change in the machine's load falls on all three.
// The time reported is Draftbench's; 31 rounds, as single runs on a busy machine vary by half.
void BM_StartUpProcess(benchmark::State& state) {
    std::vector<double> draftbench, emptyFloor, widgetsFloor;
    for (auto _ : state) {
        const Started d = startAndWaitForLine({g_draftbench});
        if (d.seconds < 0) {
            state.SkipWithError("Draftbench did not report its painted window");
            return;
        }
        int width = 0, height = 0;
        std::sscanf(d.line.c_str(), "painted %d %d", &width, &height);
        const std::string w = std::to_string(width), h = std::to_string(height);
        const Started e = startAndWaitForLine({g_floor, w, h});
        const Started f = startAndWaitForLine({g_floor, "--widgets", w, h});
        if (e.seconds < 0 || f.seconds < 0) {
            state.SkipWithError("the minimal Qt program did not report its painted window");
            return;
        }
        state.SetIterationTime(d.seconds);
        draftbench.push_back(d.seconds * 1000);
        emptyFloor.push_back(e.seconds * 1000);
        widgetsFloor.push_back(f.seconds * 1000);
    }
    g_startUp = {median(draftbench), median(emptyFloor), median(widgetsFloor)};
    state.counters["draftbench_median_ms"] = g_startUp.draftbench;
    state.counters["empty_floor_median_ms"] = g_startUp.emptyFloor;
    state.counters["widgets_floor_median_ms"] = g_startUp.widgetsFloor;
    state.counters["ratio_empty"] = g_startUp.draftbench / g_startUp.emptyFloor;
    state.counters["ratio_widgets"] = g_startUp.draftbench / g_startUp.widgetsFloor;
}
BENCHMARK(BM_StartUpProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(31);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The benchmark's window geometry must not replace the user's stored one.
    qputenv("XDG_CONFIG_HOME", scratch().path().toLocal8Bit());
    constexpr std::string_view kProgramOption = "--draftbench=";
    if (argc > 1 && std::string_view(argv[1]).starts_with(kProgramOption)) {
        g_draftbench = argv[1] + kProgramOption.size();
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName("Draftbench");
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        // The main window goes before the application it lives in.
        g_workbench.reset();
    }
    if (g_startUp.draftbench > 0 && g_startUp.emptyFloor > 0 && g_startUp.widgetsFloor > 0)
        std::printf(
            "start-up (exec to main window painted, medians): %s %.1f ms; minimal Qt main "
            "window, empty %.1f ms (ratio %.2f), with the same kinds of widgets %.1f ms "
            "(ratio %.2f)\n",
            g_draftbench.c_str(), g_startUp.draftbench, g_startUp.emptyFloor,
            g_startUp.draftbench / g_startUp.emptyFloor, g_startUp.widgetsFloor,
            g_startUp.draftbench / g_startUp.widgetsFloor);
    return 0;
}
