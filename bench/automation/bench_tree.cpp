// bench_automation_tree: the walkable tree and its change signals beside their floors.
//
//   AddLines    1M Graphics.AddLineSingle calls in this process on a host registered on the
//               bus, with the look for changes and its signals after them (nobody listening),
//               beside the same calls without the look: what the signals cost a batch.
//   FirstPage   the introspection of a 1M-graphic drawing's Graphic node (its first page of
//               children) from another process over the bus, beside the introspection of a
//               node without children; and a page from the middle through Node.ListChildren.
//
// Run under dbus-run-session; on a loaded machine --benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true keeps the ratios fair.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "automation/ref.h"
#include "automation/remote/running.h"
#include "hostapp.h"

using automation::Ref;

namespace {

constexpr int kLines = 1'000'000;

// Seconds and iterations of each benchmark over all its repetitions, for the ratios printed
// at the end (with --benchmark_enable_random_interleaving the floor and its pair alternate).
std::map<std::string, std::pair<double, int>>& totals() {
    static std::map<std::string, std::pair<double, int>> s;
    return s;
}

class Clock {
  public:
    void start() { start_ = std::chrono::steady_clock::now(); }
    double stop(benchmark::State& state) {
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        state.SetIterationTime(s);
        total_ += s;
        ++count_;
        return s;
    }
    void record(const char* name) const {
        auto& [total, count] = totals()[name];
        total += total_;
        count += count_;
    }

  private:
    std::chrono::steady_clock::time_point start_;
    double total_ = 0;
    int count_ = 0;
};

void stopBigHost();

// Adds the lines to a fresh drawing of `host`; the drawing before is closed, untimed.
void addLines(benchmark::State& state, bool look) {
    stopBigHost();  // the name goes to the host of this process
    static quillex::app::HostApp* host = [] {
        auto* h = new quillex::app::HostApp;  // lives for the run: the bus keeps its objects
        h->registerRunning();
        return h;
    }();
    const Ref drawings(host->application().get("Drawings"));
    Clock clock;
    for (auto _ : state) {
        drawings.call("CloseAll");
        const Ref graphics(Ref(drawings.call("Add")).get("Graphics"));
        automation::remote::announceChanges();
        QCoreApplication::processEvents();
        clock.start();
        for (int i = 0; i < kLines; ++i) {
            const double x = i % 1000, y = i / 1000;
            graphics.call("AddLineSingle", x, y, 0.0, x + 0.5, y + 0.5, 0.0);
        }
        if (look) automation::remote::announceChanges();
        clock.stop(state);
    }
    clock.record(look ? "AddLinesAndSignal" : "AddLines");
}

void BM_AddLines(benchmark::State& state) {
    addLines(state, false);
}
void BM_AddLinesAndSignal(benchmark::State& state) {
    addLines(state, true);
}

// A headless host with a 1M-line drawing, started once.
class BigHost {
  public:
    BigHost() {
        const QString file = dir_.path() + QStringLiteral("/big.qxd");
        const std::string command = std::string(QXDGEN) + " --lines " + std::to_string(kLines) +
                                    " --seed 1 " + file.toStdString() + " >/dev/null";
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "qxdgen failed\n");
        host_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        host_.start(QStringLiteral(QUILLEX_PROGRAM), {QStringLiteral("--headless"), file});
        host_.waitForStarted();
        // Up once the name is owned by the big host (not by this process's own host).
        for (int i = 0; i < 600; ++i) {
            if (call("/Quillex/Application/Drawing/1", "org.freedesktop.DBus.Introspectable",
                     "Introspect")
                    .type() == QDBusMessage::ReplyMessage)
                break;
            QThread::msleep(100);
        }
    }
    ~BigHost() {
        host_.kill();
        host_.waitForFinished();
    }
    QDBusMessage call(const char* path, const char* interface, const char* member,
                      const QList<QVariant>& args = {}) {
        QDBusMessage m = QDBusMessage::createMethodCall(
            QStringLiteral("Quillex.Application"), QLatin1String(path), QLatin1String(interface),
            QLatin1String(member));
        m.setArguments(args);
        return bus_.call(m, QDBus::Block, 60000);
    }

  private:
    QTemporaryDir dir_;
    QProcess host_;
    QDBusConnection bus_ = QDBusConnection::sessionBus();
};

std::unique_ptr<BigHost>& bigHostSlot() {
    static std::unique_ptr<BigHost> host;
    return host;
}
BigHost& bigHost() {
    if (!bigHostSlot()) bigHostSlot() = std::make_unique<BigHost>();
    return *bigHostSlot();
}
void stopBigHost() {
    bigHostSlot().reset();
}

void introspect(benchmark::State& state, const char* path, const char* name) {
    BigHost& host = bigHost();
    std::size_t bytes = 0;
    Clock clock;
    for (auto _ : state) {
        clock.start();
        const QDBusMessage reply =
            host.call(path, "org.freedesktop.DBus.Introspectable", "Introspect");
        clock.stop(state);
        if (reply.type() != QDBusMessage::ReplyMessage) state.SkipWithError("no answer");
        bytes = static_cast<std::size_t>(reply.arguments().value(0).toString().size());
    }
    clock.record(name);
    state.counters["xml_bytes"] = static_cast<double>(bytes);
}

void BM_IntrospectLeaf(benchmark::State& state) {
    introspect(state, "/Quillex/Application/Drawing/1/Views", "IntrospectLeaf");
}
void BM_IntrospectFirstPage(benchmark::State& state) {
    introspect(state, "/Quillex/Application/Drawing/1/Graphic", "IntrospectFirstPage");
}
void BM_ListChildrenMiddlePage(benchmark::State& state) {
    BigHost& host = bigHost();
    Clock clock;
    for (auto _ : state) {
        clock.start();
        const QDBusMessage reply =
            host.call("/Quillex/Application/Drawing/1/Graphic", "org.quillex.Automation1.Node",
                      "ListChildren", {QStringLiteral("500000"), 1000u});
        clock.stop(state);
        if (reply.arguments().value(0).toStringList().size() != 1000)
            state.SkipWithError("not a full page");
    }
    clock.record("ListChildrenMiddlePage");
}

}  // namespace

// The big host first: the adding benchmarks then stop it and take the name.
BENCHMARK(BM_IntrospectLeaf)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_IntrospectFirstPage)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ListChildrenMiddlePage)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_AddLines)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_AddLinesAndSignal)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stopBigHost();
    std::map<std::string, double> s;
    for (const auto& [name, total] : totals()) s[name] = total.first / total.second;
    const auto ratio = [&](const char* what, const char* over, const char* goal) {
        if (s.count(what) && s.count(over))
            std::printf("%-24s / %-18s %6.3f  (goal %s)\n", what, over, s[what] / s[over], goal);
    };
    const auto ms = [&](const char* what, const char* goal) {
        if (s.count(what)) std::printf("%-45s %6.3f ms (goal %s)\n", what, s[what] * 1e3, goal);
    };
    ms("IntrospectFirstPage", "<= 10 ms at 1M graphics");
    ms("ListChildrenMiddlePage", "<= 10 ms at 1M graphics");
    ratio("IntrospectFirstPage", "IntrospectLeaf", "none: the page's own cost");
    ratio("AddLinesAndSignal", "AddLines", "<= 1.05");
    return 0;
}
