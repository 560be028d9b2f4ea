// The decoder of received running-object messages, fed arbitrary bytes. The first byte picks
// a call or a reply. Objects resolve through a real peer table with two handles given out.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "automation/error.h"
#include "automation/remote/wire.h"
#include "peer.h"

using namespace automation;
using namespace automation::remote;

namespace {

class Thing final : public Dispatchable<Thing> {
  public:
    static constexpr std::string_view kTypeName = "Thing";
    static std::span<const Member<Thing>> members() { return {}; }
};

// Decoding without objects and encoding again must give the same bytes every time after.
void checkStable(bool reply, std::string_view bytes) {
    std::string once;
    try {
        if (reply) {
            const Reply r = decodeReply(bytes, nullptr);
            if (r.failed) return;
            once = encodeResult(r.result, {}, {}, nullptr);
        } else {
            const Request q = decodeRequest(bytes, nullptr);
            once = encodeRequest(q.handle, q.kind, q.member, q.args, nullptr);
        }
    } catch (const Error&) {
        return;
    }
    const Request again = reply ? Request{} : decodeRequest(once, nullptr);
    const std::string twice =
        reply ? encodeResult(decodeReply(once, nullptr).result, {}, {}, nullptr)
              : encodeRequest(again.handle, again.kind, again.member, again.args, nullptr);
    if (once != twice) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool reply = data[0] & 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    checkStable(reply, bytes);

    auto peer = std::make_shared<Peer>(QStringLiteral(":1.1"), "fuzz");
    peer->exportObject(std::make_shared<Thing>());
    peer->exportObject(std::make_shared<Thing>());
    try {
        if (reply)
            decodeReply(bytes, peer.get());
        else
            decodeRequest(bytes, peer.get());
    } catch (const Error&) {
    }
    peer->drop();
    return 0;
}
