// The other process of bench_automation: a running object with a property, and beside it a
// plain QtDBus object answering the same bytes, for the bare round trip.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>

#include <cstdio>

#include "automation/dispatch.h"
#include "automation/remote/running.h"
#include "automation/remote/wire.h"

using namespace automation;

namespace {

class Counter final : public Dispatchable<Counter> {
  public:
    static constexpr std::string_view kTypeName = "Counter";
    static std::span<const Member<Counter>> members() {
        static const Member<Counter> table[] = {{"Value", &Counter::value, nullptr, 0, 0}};
        return table;
    }

  private:
    Variant value(Args&) { return std::int32_t{42}; }
};

class Bare : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quillex.Bare")
  public:
    // The bytes a running object answers to a property get of an I4.
    QByteArray reply =
        QByteArray::fromStdString(remote::encodeResult(Variant(std::int32_t{42}), {}, {}, nullptr));

  public slots:
    QByteArray Invoke(const QByteArray& request) { return request.isEmpty() ? request : reply; }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    Bare bare;
    QDBusConnection::sessionBus().registerObject(QStringLiteral("/org/quillex/Bare"), &bare,
                                                 QDBusConnection::ExportAllSlots);
    try {
        registerActiveObject(argv[1], std::make_shared<Counter>());
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "bench_server.moc"
