// Dispatch beside a direct virtual call in one process; a remote property get over the bus
// beside a bare QtDBus round trip of the same message and reply; the same get over the private
// socket beside the bus; and 20 client processes × 10,000 gets at once, as total throughput.
// Run under dbus-run-session; on a loaded machine --benchmark_enable_random_interleaving=true
// keeps the ratios fair.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

#include "automation/dispatch.h"
#include "automation/ref.h"
#include "automation/remote/running.h"

using namespace automation;

namespace {

constexpr char kName[] = "Quillex.Bench";

QString serverProgram() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/bench_automation_server");
}

class Plain {
  public:
    virtual ~Plain() = default;
    virtual Variant value() = 0;
};

class Counter final : public Dispatchable<Counter>, public Plain {
  public:
    static constexpr std::string_view kTypeName = "Counter";
    static std::span<const Member<Counter>> members() {
        static const Member<Counter> table[] = {
            {"Name", &Counter::name, nullptr, 0, 0},
            {"Count", &Counter::count, nullptr, 0, 0},
            {"Value", &Counter::get, nullptr, 0, 0},
            {"Item", &Counter::name, nullptr, 1, 1},
        };
        return table;
    }
    Variant value() override { return value_; }

  private:
    Variant name(Args&) { return u"counter"; }
    Variant count(Args&) { return std::int32_t{1}; }
    Variant get(Args&) { return value_; }
    Variant value_ = std::int32_t{42};
};

void DirectVirtualCall(benchmark::State& state) {
    auto object = std::make_shared<Counter>();
    Plain* plain = object.get();
    benchmark::DoNotOptimize(plain);
    for (auto _ : state) {
        Variant v = plain->value();
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(DirectVirtualCall);

void DispatchPropertyGet(benchmark::State& state) {
    const ObjectRef object = std::make_shared<Counter>();
    Dispatch* d = object.get();
    benchmark::DoNotOptimize(d);
    for (auto _ : state) {
        Variant v = d->invoke("Value", CallKind::Get, {});
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(DispatchPropertyGet);

// Over the bus (peer to peer off) or the private socket.
void RemotePropertyGet(benchmark::State& state, bool peerToPeer) {
    remote::setPeerToPeer(peerToPeer);
    const Ref root(getActiveObject(kName));
    remote::setPeerToPeer(true);
    for (auto _ : state) {
        Variant v = root.get("Value");
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK_CAPTURE(RemotePropertyGet, Bus, false)->UseRealTime();
BENCHMARK_CAPTURE(RemotePropertyGet, PeerToPeer, true)->UseRealTime();

// The message a property get sends, to the same process, answered with the same reply.
void BareRoundTrip(benchmark::State& state) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString owner =
        bus.interface()->serviceOwner(QString::fromLatin1(kName) + QStringLiteral("Bare")).value();
    QDBusArgument none;
    none.beginArray(QMetaType::fromType<QDBusVariant>());
    none.endArray();
    for (auto _ : state) {
        QDBusMessage m = QDBusMessage::createMethodCall(owner, QStringLiteral("/org/quillex/Bare"),
                                                        QStringLiteral("org.quillex.Bare"),
                                                        QStringLiteral("Get"));
        m << QStringLiteral("Value") << QVariant::fromValue(none);
        QDBusMessage reply = bus.call(m, QDBus::Block, 25000);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            state.SkipWithError("bare round trip failed");
            break;
        }
        QVariant v = reply.arguments().value(0);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BareRoundTrip)->UseRealTime();

// 20 processes, each attaching over the bus and getting the property 10,000 times; the
// counter is calls per second over all of them.
void ConcurrentClients(benchmark::State& state) {
    constexpr int kClients = 20;
    constexpr int kCalls = 10000;
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> clients;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kClients; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(serverProgram(), {QStringLiteral("client"), QString::fromLatin1(kName),
                                       QString::number(kCalls), QStringLiteral("bus")});
            clients.push_back(std::move(p));
        }
        for (auto& p : clients) {
            if (!p->waitForFinished(600000) || p->exitCode() != 0) {
                state.SkipWithError("a client failed or hung");
                return;
            }
        }
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        state.counters["calls_per_s"] = kClients * kCalls / seconds;
    }
}
BENCHMARK(ConcurrentClients)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The private socket lives in the user's runtime folder; outside a desktop session, a
    // temporary one stands in.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(serverProgram(), {QStringLiteral("server"), QString::fromLatin1(kName)});
    if (!server.waitForStarted(10000) || !server.waitForReadyRead(20000)) {
        std::fprintf(stderr,
                     "bench_automation: the server process did not start "
                     "(run under dbus-run-session)\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.kill();
    server.waitForFinished(5000);
    return 0;
}
