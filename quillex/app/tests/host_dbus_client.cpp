// A client of the host program for its bus tests: attaches over the session bus and reads the
// application's Path COUNT times; "ok" and rc 0 when every call answered.
#include <QCoreApplication>

#include <cstdio>
#include <string>

#include "automation/error.h"
#include "automation/ref.h"
#include "automation/remote/running.h"

int main(int argc, char** argv) {
    // Never destroyed: destroying it joins Qt's bus thread, which may still be ending as the
    // process exits on a busy machine, and LeakSanitizer then reports its thread data and
    // fails the exit status the test reads.
    new QCoreApplication(argc, argv);
    if (argc < 2) return 2;
    const long count = std::stol(argv[1]);
    try {
        automation::remote::setPeerToPeer(false);
        const automation::Ref host(automation::getActiveObject("Quillex.Application"));
        for (long i = 0; i < count; ++i) host.get("Path");
    } catch (const automation::Error& e) {
        std::fprintf(stderr, "host_dbus_client: %s\n", e.what());
        return 1;
    }
    std::printf("ok\n");
    return 0;
}
