/*
 * Turns calls, replies and the values inside them into one flat byte string and back. A Writer
 * appends to a single growing buffer, while a Reader moves one position over bytes it only
 * borrows; both count values across the whole message, so the element limit covers a message and
 * not each argument. Encoding and decoding functions must handle the same fields in the same
 * order, so a change on one side needs its match on the other. Objects cross as handles, which the
 * codec makes and resolves, and decoding ends with finish() so that leftover bytes are refused.
 */
#include "automation/remote/wire.h"

#include <bit>
#include <cstring>
#include <limits>

#include "automation/error.h"

namespace automation::remote {

// Numbers are copied straight from memory by raw(), so a big-endian host would put their bytes on
// the wire in the wrong order.
static_assert(std::endian::native == std::endian::little, "the encoding is little-endian");

namespace {

// Stands in the tag byte where other values put their VarType, so it must differ from each VarType
// that Reader::variant handles.
constexpr std::uint8_t kArrayTag = 12;

Error malformed(std::string_view what) {
    return Error(Error::kAutomationError, "Malformed remote call: " + std::string(what));
}
Error tooLarge(std::string_view what, std::size_t limit) {
    return Error(Error::kAutomationError, "Remote call refused: " + std::string(what) +
                                              " exceeds the limit of " + std::to_string(limit));
}

}  // namespace

// ---- Writer ------------------------------------------------------------------------------

Writer::Writer(ObjectCodec* codec, const Limits& limits) : codec_(codec), limits_(limits) {}

// Checks before appending, so a refused piece adds nothing: with a limit of 100 and 98 bytes
// written, 2 more fit and 3 throw.
void Writer::raw(const void* data, std::size_t size) {
    if (out_.size() + size > limits_.maxBytes)
        throw tooLarge("message size in bytes", limits_.maxBytes);
    out_.append(static_cast<const char*>(data), size);
}

// The length prefix has 16 bits, so maxNameBytes must stay at or below 65535; a length of 65536
// would be cast to 0.
void Writer::name(std::string_view text) {
    if (text.size() > limits_.maxNameBytes) throw tooLarge("name length", limits_.maxNameBytes);
    u16(static_cast<std::uint16_t>(text.size()));
    raw(text.data(), text.size());
}
void Writer::text(std::string_view text) {
    if (text.size() > std::numeric_limits<std::uint32_t>::max())
        throw tooLarge("text length", std::numeric_limits<std::uint32_t>::max());
    u32(static_cast<std::uint32_t>(text.size()));
    raw(text.data(), text.size());
}

// Nesting starts at 0 for each top-level value, but elements_ keeps counting from the values
// before it.
void Writer::variant(const Variant& v) {
    variant(v, 0);
}

// An array counts as one value and each of its elements as another, so a 2 by 3 array of numbers
// uses 7 of maxElements.
void Writer::variant(const Variant& v, std::size_t depth) {
    if (++elements_ > limits_.maxElements) throw tooLarge("number of values", limits_.maxElements);
    const VarType type = v.type();
    if (type == VarType::Array) {
        // Bounds the recursion: with maxDepth 2, arrays at depth 0 and 1 pass and one at depth 2
        // throws.
        if (depth >= limits_.maxDepth) throw tooLarge("array nesting", limits_.maxDepth);
        const Array& a = v.array();
        u8(kArrayTag);
        u8(static_cast<std::uint8_t>(a.dimensions()));
        for (std::size_t d = 0; d < a.dimensions(); ++d) {
            i32(a.bound(d).lower);
            i32(a.bound(d).count);
        }
        // No indexes are written. The Reader fills its array by walking elements() too, so both
        // sides depend on that order being the same.
        for (const Variant& e : a.elements()) variant(e, depth + 1);
        return;
    }
    u8(static_cast<std::uint8_t>(type));
    switch (type) {
        case VarType::I2: {
            const std::int16_t x = v.toI2();
            raw(&x, 2);
            break;
        }
        case VarType::I4:
            i32(v.toI4());
            break;
        case VarType::R8: {
            const double x = v.toR8();
            raw(&x, 8);
            break;
        }
        case VarType::Boolean:
            u8(v.toBool() ? 1 : 0);
            break;
        case VarType::String: {
            const std::u16string& s = *v.ifString();
            // Halving the limit instead of doubling the length keeps the comparison from
            // overflowing; raw() still checks the total.
            if (s.size() > limits_.maxBytes / 2)
                throw tooLarge("message size in bytes", limits_.maxBytes);
            u32(static_cast<std::uint32_t>(s.size()));
            raw(s.data(), s.size() * 2);
            break;
        }
        case VarType::Object: {
            const ObjectRef object = v.toObject();
            // Tested before the codec, so a null object can cross even where no codec is given. It
            // takes the origin byte alone, without an id.
            if (!object) {
                u8(static_cast<std::uint8_t>(Origin::None));
                break;
            }
            if (!codec_) throw Error::invalidCall("an object cannot cross here");
            const ObjectCodec::Handle h = codec_->exportObject(object);
            u8(static_cast<std::uint8_t>(h.origin));
            u64(h.id);
            // Only a sender's object brings its type name along. The Reader decides by the same
            // origin whether to expect one.
            if (h.origin == Origin::Sender) name(h.typeName);
            break;
        }
        default:
            break;  // Empty, Null, Missing carry no value
    }
}

// ---- Reader ------------------------------------------------------------------------------

Reader::Reader(std::span<const std::byte> bytes, ObjectCodec* codec, const Limits& limits)
    : data_(reinterpret_cast<const unsigned char*>(bytes.data())),
      size_(bytes.size()),
      codec_(codec),
      limits_(limits) {
    if (size_ > limits_.maxBytes) throw tooLarge("message size in bytes", limits_.maxBytes);
}
// Nothing is copied here, so the caller's bytes must outlive the Reader.
Reader::Reader(std::string_view bytes, ObjectCodec* codec, const Limits& limits)
    : Reader(std::as_bytes(std::span(bytes.data(), bytes.size())), codec, limits) {}

// pos_ never passes size_, so the subtraction cannot wrap, whereas adding size to pos_ could. Zero
// bytes skip memcpy, which must not be given a null pointer even for an empty copy.
void Reader::raw(void* data, std::size_t size) {
    if (size > size_ - pos_) throw malformed("truncated");
    if (size) std::memcpy(data, data_ + pos_, size);
    pos_ += size;
}

std::string Reader::name() {
    const std::size_t n = u16();
    if (n > limits_.maxNameBytes) throw tooLarge("name length", limits_.maxNameBytes);
    if (n > size_ - pos_) throw malformed("truncated");
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
}
std::string Reader::text() {
    // The claimed length is held against the bytes that are left before the string is allocated,
    // so a short message cannot demand gigabytes.
    const std::size_t n = u32();
    if (n > size_ - pos_) throw malformed("truncated");
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
}

void Reader::finish() const {
    if (pos_ != size_) throw malformed("trailing bytes");
}

Variant Reader::variant() {
    return variant(0);
}

// Counts as the Writer does. The check also keeps elements_ at or below maxElements, which the
// subtraction in array() relies on.
Variant Reader::variant(std::size_t depth) {
    if (++elements_ > limits_.maxElements) throw tooLarge("number of values", limits_.maxElements);
    const std::uint8_t tag = u8();
    switch (tag) {
        case static_cast<std::uint8_t>(VarType::Empty):
            return {};
        case static_cast<std::uint8_t>(VarType::Null):
            return Variant::null();
        case static_cast<std::uint8_t>(VarType::Error):
            return Variant::missing();
        case static_cast<std::uint8_t>(VarType::I2): {
            std::int16_t v;
            raw(&v, 2);
            return v;
        }
        case static_cast<std::uint8_t>(VarType::I4):
            return i32();
        case static_cast<std::uint8_t>(VarType::R8): {
            double v;
            raw(&v, 8);
            return v;
        }
        case static_cast<std::uint8_t>(VarType::Boolean): {
            const std::uint8_t b = u8();
            // Accepting just 0 and 1 leaves each Boolean a single encoding.
            if (b > 1) throw malformed("Boolean value");
            return b == 1;
        }
        case static_cast<std::uint8_t>(VarType::String): {
            const std::size_t n = u32();
            // The length is in 16-bit units: with 7 bytes left, 3 units pass and 4 are refused
            // before any allocation.
            if (n > (size_ - pos_) / 2) throw malformed("truncated");
            std::u16string s(n, u'\0');
            raw(s.data(), n * 2);
            return s;
        }
        case static_cast<std::uint8_t>(VarType::Object): {
            ObjectCodec::Handle h;
            const std::uint8_t origin = u8();
            if (origin == static_cast<std::uint8_t>(Origin::None)) return ObjectRef();
            // Relies on Sender being the highest origin, so that the cast below yields a known
            // one.
            if (origin > static_cast<std::uint8_t>(Origin::Sender))
                throw malformed("object origin");
            h.origin = static_cast<Origin>(origin);
            h.id = u64();
            // Declared outside the if so that the text is still alive while importObject runs; it
            // stays empty for other origins.
            std::string type;
            if (h.origin == Origin::Sender) type = name();
            h.typeName = type;
            if (!codec_) throw malformed("object where none may cross");
            return codec_->importObject(h);
        }
        case kArrayTag:
            return array(depth);
        default:
            throw malformed("unknown type " + std::to_string(tag));
    }
}

// Reads dimensions, bounds and elements, checking the claimed size against both the value limit
// and the remaining bytes before allocating.
Variant Reader::array(std::size_t depth) {
    if (depth >= limits_.maxDepth) throw tooLarge("array nesting", limits_.maxDepth);
    const std::uint8_t dims = u8();
    if (dims > 2) throw malformed("array dimensions");
    if (dims == 0) return Array();
    std::vector<Array::Bound> bounds(dims);
    std::uint64_t total = 1;
    for (auto& b : bounds) {
        b.lower = i32();
        b.count = i32();
        if (b.count < 0) throw malformed("negative array size");
        // Added up in 64 bits because the sum may not fit in 32. A lower bound of 2147483647 with
        // count 1 passes; with count 2 the upper bound would be too large.
        if (static_cast<std::int64_t>(b.lower) + b.count - 1 >
            std::numeric_limits<std::int32_t>::max())
            throw malformed("array bounds");
        // Cannot overflow 64 bits for a moderate maxElements, because the product is checked after
        // each dimension. Bounds of 3 and 4 give 12, and a count of 0 makes the total 0.
        total *= static_cast<std::uint64_t>(b.count);
        // Each element takes at least one byte, so an array cannot hold more than is left.
        if (total > limits_.maxElements - elements_)
            throw tooLarge("number of values", limits_.maxElements);
    }
    if (total > size_ - pos_) throw malformed("truncated");
    Array a(std::move(bounds));
    for (Variant& e : a.elements()) e = variant(depth + 1);
    return a;
}

// ---- Calls and replies -------------------------------------------------------------------

std::string encodeRequest(std::uint64_t handle, CallKind kind, std::string_view member,
                          std::span<const Variant> args, ObjectCodec* codec, const Limits& limits) {
    // The count is sent as one byte, so maxArgs must not exceed 255. Checking first also means no
    // object is exported for a call with too many arguments.
    if (args.size() > limits.maxArgs) throw tooLarge("number of arguments", limits.maxArgs);
    Writer w(codec, limits);
    w.u64(handle);
    w.u8(static_cast<std::uint8_t>(kind));
    w.name(member);
    w.u8(static_cast<std::uint8_t>(args.size()));
    for (const Variant& a : args) w.variant(a);
    return w.take();
}

Request decodeRequest(std::string_view bytes, ObjectCodec* codec, const Limits& limits) {
    Reader r(bytes, codec, limits);
    Request q;
    q.handle = r.u64();
    const std::uint8_t kind = r.u8();
    // Checked before the cast, so a number such as 3 never becomes a CallKind.
    if (kind != 1 && kind != 2 && kind != 4) throw malformed("call kind");
    q.kind = static_cast<CallKind>(kind);
    q.member = r.name();
    const std::size_t argc = r.u8();
    if (argc > limits.maxArgs) throw tooLarge("number of arguments", limits.maxArgs);
    q.args.reserve(argc);
    for (std::size_t i = 0; i < argc; ++i) q.args.push_back(r.variant());
    r.finish();
    return q;
}

// Sends the result, then only the arguments the call changed, each with its position. With before
// {1, 2} and after {1, 5}, one entry follows: index 1, value 5.
std::string encodeResult(const Variant& result, std::span<const Variant> before,
                         std::span<const Variant> after, ObjectCodec* codec, const Limits& limits) {
    Writer w(codec, limits);
    w.u8(0);
    w.variant(result);
    std::vector<std::uint8_t> changed;
    // Positions travel as one byte, hence the stop at 256. An argument without a counterpart in
    // before counts as changed.
    for (std::size_t i = 0; i < after.size() && i < 256; ++i)
        if (i >= before.size() || !(before[i] == after[i]))
            changed.push_back(static_cast<std::uint8_t>(i));
    w.u8(static_cast<std::uint8_t>(changed.size()));
    for (std::uint8_t i : changed) {
        w.u8(i);
        w.variant(after[i]);
    }
    return w.take();
}

std::string encodeError(const Error& error) {
    Limits unlimited;
    unlimited.maxNameBytes = std::numeric_limits<std::uint16_t>::max();
    // An error holds a number and two texts but no objects, so no codec is needed.
    Writer w(nullptr, unlimited);
    w.u8(1);
    w.i32(error.number());
    // Descriptions stay readable even when a callee produced a huge one.
    constexpr std::size_t kMaxText = 64 * 1024;
    w.text(std::string_view(error.description()).substr(0, kMaxText));
    w.text(std::string_view(error.source()).substr(0, kMaxText));
    return w.take();
}

// The first byte selects the layout: 1 is followed by number, description and source, 0 by the
// result and the changed arguments.
Reply decodeReply(std::string_view bytes, ObjectCodec* codec, const Limits& limits) {
    Reader r(bytes, codec, limits);
    Reply reply;
    const std::uint8_t status = r.u8();
    if (status == 1) {
        reply.failed = true;
        reply.number = r.i32();
        reply.description = r.text();
        reply.source = r.text();
        r.finish();
        return reply;
    }
    if (status != 0) throw malformed("reply status");
    reply.result = r.variant();
    const std::size_t n = r.u8();
    for (std::size_t k = 0; k < n; ++k) {
        // Read in a statement of its own because the order in which function arguments are
        // evaluated is unspecified, and the index comes first on the wire. Its range is left to
        // the caller, who knows how many arguments were sent.
        const std::uint8_t index = r.u8();
        reply.changed.emplace_back(index, r.variant());
    }
    r.finish();
    return reply;
}

}  // namespace automation::remote
