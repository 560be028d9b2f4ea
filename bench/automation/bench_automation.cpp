// Dispatch beside a direct virtual call in one process, and a remote property get beside a
// bare QtDBus round trip carrying the same bytes. Run under dbus-run-session; on a loaded
// machine --benchmark_enable_random_interleaving=true keeps the remote/bare ratio fair.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>

#include <cstdio>
#include <memory>

#include "automation/dispatch.h"
#include "automation/ref.h"
#include "automation/remote/running.h"
#include "automation/remote/wire.h"

using namespace automation;

namespace {

constexpr char kName[] = "Quillex.Bench";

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

void RemotePropertyGet(benchmark::State& state) {
    const Ref root(getActiveObject(kName));
    for (auto _ : state) {
        Variant v = root.get("Value");
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(RemotePropertyGet)->UseRealTime();

// The request a property get sends, to the same process, answered with the same reply bytes.
void BareRoundTrip(benchmark::State& state, QDBus::CallMode mode) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString owner = bus.interface()->serviceOwner(QString::fromLatin1(kName)).value();
    const QByteArray request =
        QByteArray::fromStdString(remote::encodeRequest(1, CallKind::Get, "Value", {}, nullptr));
    for (auto _ : state) {
        QDBusMessage m = QDBusMessage::createMethodCall(owner, QStringLiteral("/org/quillex/Bare"),
                                                        QStringLiteral("org.quillex.Bare"),
                                                        QStringLiteral("Invoke"));
        m << request;
        QDBusMessage reply = bus.call(m, mode, 25000);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            state.SkipWithError("bare round trip failed");
            break;
        }
        QByteArray bytes = reply.arguments().value(0).toByteArray();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK_CAPTURE(BareRoundTrip, Block, QDBus::Block)->UseRealTime();
BENCHMARK_CAPTURE(BareRoundTrip, BlockWithGui, QDBus::BlockWithGui)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(
        QCoreApplication::applicationDirPath() + QStringLiteral("/bench_automation_server"),
        {QString::fromLatin1(kName)});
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
