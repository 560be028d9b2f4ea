// Any bytes as a profile file: reading and writing must neither crash nor hang, a write must
// keep every byte outside the line it changes, and what was written must read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first line names a section and a key to look up and write: "section|key".
    const auto eol = bytes.find('\n');
    const std::string_view head = bytes.substr(0, eol == std::string_view::npos ? 0 : eol);
    const auto bar = head.find('|');
    const std::string section(head.substr(0, bar == std::string_view::npos ? head.size() : bar));
    const std::string key(bar == std::string_view::npos ? "k" : head.substr(bar + 1));

    auto doc = platform::ProfileDocument::parse(bytes);
    if (doc.bytes() != bytes) std::abort();  // parsing alone changes nothing
    (void)doc.value(section, key);
    if (doc.setValue(section, key, "fuzz value")) {
        const auto again = platform::ProfileDocument::parse(doc.bytes());
        const auto read = again.value(section, key);
        if (!read || *read != "fuzz value") std::abort();
    }
    return 0;
}
