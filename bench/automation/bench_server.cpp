// The other process of bench_automation. "server NAME": a running object with a property, and
// beside it (as NAME + "Bare") a bare QtDBus object answering the same message with the same
// reply. "client NAME
// COUNT [bus]": gets the property COUNT times and prints how long that took, in seconds.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>

#include <cstdio>
#include <string>

#include "automation/dispatch.h"
#include "automation/ref.h"
#include "automation/remote/running.h"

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

// A plain QtDBus object with the generic interface's Get, answering what a property get of an
// I4 answers: `v i 42`.
class Bare : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quillex.Bare")
  public slots:
    QDBusVariant Get(const QString&, const QVariantList&) { return QDBusVariant(42); }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) return 2;
    const std::string mode = argv[1];
    try {
        if (mode == "client" && argc >= 4) {
            if (argc >= 5 && std::string(argv[4]) == "bus") remote::setPeerToPeer(false);
            const Ref root(getActiveObject(argv[2]));
            const long count = std::stol(argv[3]);
            QElapsedTimer clock;
            clock.start();
            for (long i = 0; i < count; ++i) root.get("Value");
            std::printf("%.6f\n", static_cast<double>(clock.nsecsElapsed()) / 1e9);
            return 0;
        }
        if (mode != "server") return 2;
        // On a connection of its own: this process's running objects serve every path of theirs.
        static Bare bare;
        QDBusConnection plain =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("bare"));
        plain.registerObject(QStringLiteral("/org/quillex/Bare"), &bare,
                             QDBusConnection::ExportAllSlots);
        plain.registerService(QString::fromLatin1(argv[2]) + QStringLiteral("Bare"));
        registerActiveObject(argv[2], std::make_shared<Counter>());
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "bench_server.moc"
