// The registry file reader on arbitrary bytes: it either reads a tree or raises
// automation::Error, and what it read writes out to a text that reads back the same.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "automation/error.h"
#include "registry_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace detail = automation::registry::detail;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    detail::Key tree;
    try {
        tree = detail::parse(text, "fuzz.reg");
    } catch (const automation::Error& e) {
        if (e.description().rfind("Damaged registry file fuzz.reg", 0) != 0) std::abort();
        return 0;
    }
    const std::string written = detail::serialize(tree);
    try {
        if (detail::serialize(detail::parse(written, "rewritten.reg")) != written) std::abort();
    } catch (const automation::Error&) {
        std::abort();  // what we write must read back
    }
    return 0;
}
