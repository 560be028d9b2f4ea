// qxregsvr: calls a plug-in library's self-registration entry points.
//
//   qxregsvr [--system] <library>...     register
//   qxregsvr [--system] -u <library>...  unregister
//   qxregsvr [--system] -l               list the registered classes
//   qxregsvr --help | --version

#include <dlfcn.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "automation/classregistry.h"
#include "automation/error.h"
#include "automation/plugin.h"
#include "automation/registry.h"

namespace {

// The usage on standard output for --help (status 0), else on standard error (status 2).
int usage(int status = 2) {
    std::fputs(
        "Usage: qxregsvr [--system] LIBRARY...     register the library's classes\n"
        "       qxregsvr [--system] -u LIBRARY...  unregister them\n"
        "       qxregsvr [--system] -l             list the registered classes\n"
        "Registers plug-in libraries of Quillex in the class registry.\n"
        "\n"
        "Options:\n"
        "  --system       Use the system registry instead of the user's.\n"
        "  -u             Unregister the libraries' classes.\n"
        "  -l             List the registered classes.\n"
        "  -h, --help     Displays help on commandline options.\n"
        "  --version      Displays version information.\n",
        status == 0 ? stdout : stderr);
    return status;
}

// An option as Qt's parsers name it in their messages: without its dashes.
std::string_view optionName(std::string_view arg) {
    // "--foo" gives "foo"; an argument made only of dashes has no name to cut out and is returned
    // whole.
    const std::size_t start = arg.find_first_not_of('-');
    return start == std::string_view::npos ? arg : arg.substr(start);
}

std::string hex(std::int32_t code) {
    char buf[16];
    // The cast makes a negative code print as its 32-bit pattern: -1 becomes 0xFFFFFFFF. That is
    // ten characters, well inside the buffer.
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(code));
    return buf;
}

// Loads the library and calls one of its entry points; returns whether it succeeded.
bool callEntryPoint(const std::string& library, const char* entryPoint, std::string_view done,
                    const std::string& registryFile) {
    // Resolving first gives dlopen a path with a slash in it. A bare "plugin.so" would be searched
    // for in the loader's library directories instead of the current one.
    char resolved[PATH_MAX];
    if (!::realpath(library.c_str(), resolved)) {
        std::fprintf(stderr, "qxregsvr: cannot find the library \"%s\"\n", library.c_str());
        return false;
    }
    ::dlerror();
    // RTLD_NOW makes an unresolved function fail here, before the entry point has changed
    // anything, rather than in the middle of registering. The handle is not closed, so the library
    // stays loaded until the process ends.
    void* handle = ::dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // The earlier dlerror() call cleared any older message, so this text belongs to the dlopen
        // above. It is read once, since reading clears it, and may be null.
        const char* why = ::dlerror();
        std::fprintf(stderr, "qxregsvr: cannot load \"%s\": %s\n", resolved,
                     why ? why : "unknown loader failure");
        return false;
    }
    auto entry = reinterpret_cast<std::int32_t (*)()>(::dlsym(handle, entryPoint));
    if (!entry) {
        std::fprintf(stderr, "qxregsvr: \"%s\" has no entry point %s\n", resolved, entryPoint);
        return false;
    }
    // The entry point takes no arguments, so it cannot be told which registry to use; main()
    // settles that through the environment before coming here.
    const std::int32_t status = entry();
    if (status != automation::plugin::kOk) {
        const std::string why = automation::plugin::lastError();
        std::fprintf(stderr, "qxregsvr: %s in \"%s\" failed (%s)%s%s\n", entryPoint, resolved,
                     hex(status).c_str(), why.empty() ? "" : ": ", why.c_str());
        return false;
    }
    // A string_view need not end in a null character, so its length is passed along with the
    // pointer.
    std::printf("%.*s %s in %s\n", static_cast<int>(done.size()), done.data(), resolved,
                registryFile.c_str());
    return true;
}

// After --system -u: classes of the library that the installation's own registry still names.
// That registry is read only, so they stay; saying so beats reporting success.
bool keptByTheInstallation(const std::string& library) {
    char resolved[PATH_MAX];
    if (!::realpath(library.c_str(), resolved)) return false;
    bool kept = false;
    for (const auto& c : automation::classes::list())
        if (c.library == resolved) {
            std::fprintf(stderr,
                         "qxregsvr: %s %s stays registered: the installation's own registry "
                         "names it, and no program changes that\n",
                         c.progId.c_str(), c.classId.c_str());
            kept = true;
        }
    return kept;
}

void list() {
    // An empty threading model or type library prints as "-" to keep the line readable, and the
    // locale is padded to four hex digits, so 1031 shows as 0x0407. The description line appears
    // only when there is one.
    for (const auto& c : automation::classes::list()) {
        std::printf("%s %s\n  library %s\n  threading %s, type library %s %s, locale 0x%04X\n",
                    c.progId.c_str(), c.classId.c_str(), c.library.c_str(),
                    c.threading.empty() ? "-" : c.threading.c_str(),
                    c.typeLibrary.empty() ? "-" : c.typeLibrary.c_str(),
                    c.typeLibraryVersion.c_str(), static_cast<unsigned>(c.locale));
        if (!c.description.empty()) std::printf("  %s\n", c.description.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool system = false, unregister = false, listing = false;
    std::vector<std::string> libraries;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--system")
            system = true;
        else if (arg == "-u")
            unregister = true;
        else if (arg == "-l")
            listing = true;
        else if (arg == "-h" || arg == "--help")
            return usage(0);
        else if (arg == "--version")
            return std::puts("qxregsvr " QX_VERSION), 0;
        else if (!arg.empty() && arg.front() == '-')
            return std::fprintf(stderr, "qxregsvr: Unknown option '%s'.\n\n",
                                std::string(optionName(arg)).c_str()),
                   usage();
        else
            libraries.emplace_back(arg);
    }
    if (listing ? (!libraries.empty() || unregister) : libraries.empty()) return usage();

    try {
        if (system) {
            // Plug-ins register into "the user's" classes; for this run that is the system file.
            const std::string file =
                automation::registry::rootFile(automation::registry::Root::LocalMachine);
            ::setenv("QX_REGISTRY_USER", file.c_str(), 1);
        }
        const std::string registryFile =
            automation::registry::rootFile(automation::registry::Root::CurrentUser);
        if (listing) {
            list();
            return 0;
        }
        bool ok = true;
        for (const auto& library : libraries) {
            ok = callEntryPoint(library, unregister ? "DllUnregisterServer" : "DllRegisterServer",
                                unregister ? "Unregistered" : "Registered", registryFile) &&
                 ok;
            if (system && unregister && keptByTheInstallation(library)) ok = false;
        }
        return ok ? 0 : 1;
    } catch (const automation::Error& e) {
        std::fprintf(stderr, "qxregsvr: %s\n", e.description().c_str());
        return 1;
    }
}
