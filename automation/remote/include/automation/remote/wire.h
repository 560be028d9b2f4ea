#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "automation/dispatch.h"
#include "automation/variant.h"

// The byte encoding of calls and replies between running objects. Every D-Bus message of the
// running-object interface carries one byte array in this form, so the one decoder that turns
// received bytes into Variants can be checked and fuzzed on its own.
//
// Little-endian throughout. A variant is a type byte (the automation type code; 12 for an
// array of variants) and its value:
//   I2 2 bytes, I4 4 bytes, R8 8 bytes, Boolean 1 byte (0 or 1), Empty/Null/Missing nothing,
//   String u32 count of UTF-16 code units and the units,
//   Object u8 origin (0 none, 1 a handle the receiver gave out, 2 a handle of the sender) and
//          for 1 and 2 a u64 handle; for 2 also the type name (u16 length, UTF-8),
//   Array u8 dimensions (0 to 2), per dimension i32 lower bound and i32 count, then the
//          elements with the first index varying fastest.
namespace automation::remote {

// What a peer will accept. Anything beyond is refused with an automation::Error before it
// is built into Variants.
struct Limits {
    std::size_t maxBytes = 16u << 20;    // one message
    std::size_t maxElements = 1u << 20;  // variants in one message, nested ones included
    std::size_t maxDepth = 8;            // arrays within arrays
    std::size_t maxArgs = 64;            // arguments of one call
    std::size_t maxNameBytes = 1024;     // member and type names
};

enum class Origin : std::uint8_t { None = 0, Receiver = 1, Sender = 2 };

// Turns object references into handles and back; each connection to a peer supplies one.
class ObjectCodec {
  public:
    struct Handle {
        Origin origin = Origin::None;
        std::uint64_t id = 0;
        std::string_view typeName;  // for Origin::Sender
    };
    virtual Handle exportObject(const ObjectRef& object) = 0;
    // Raises automation::Error for a handle this peer does not know.
    virtual ObjectRef importObject(const Handle& handle) = 0;

  protected:
    ~ObjectCodec() = default;
};

class Writer {
  public:
    explicit Writer(ObjectCodec* codec, const Limits& limits = {});

    // Fixed-size scalars in the machine's (little-endian) byte order.
    void u8(std::uint8_t v) { scalar(v); }
    void u16(std::uint16_t v) { scalar(v); }
    void u32(std::uint32_t v) { scalar(v); }
    void u64(std::uint64_t v) { scalar(v); }
    void i32(std::int32_t v) { scalar(v); }
    void name(std::string_view text);  // u16 length and UTF-8
    void text(std::string_view text);  // u32 length and UTF-8
    void variant(const Variant& v);

    const std::string& bytes() const noexcept { return out_; }
    std::string take() noexcept { return std::move(out_); }

  private:
    template <class T>
    void scalar(T v) {
        raw(&v, sizeof v);
    }
    void raw(const void* data, std::size_t size);
    void variant(const Variant& v, std::size_t depth);

    ObjectCodec* codec_;
    Limits limits_;
    std::size_t elements_ = 0;
    std::string out_;
};

class Reader {
  public:
    Reader(std::span<const std::byte> bytes, ObjectCodec* codec, const Limits& limits = {});
    Reader(std::string_view bytes, ObjectCodec* codec, const Limits& limits = {});

    std::uint8_t u8() { return scalar<std::uint8_t>(); }
    std::uint16_t u16() { return scalar<std::uint16_t>(); }
    std::uint32_t u32() { return scalar<std::uint32_t>(); }
    std::uint64_t u64() { return scalar<std::uint64_t>(); }
    std::int32_t i32() { return scalar<std::int32_t>(); }
    std::string name();
    std::string text();
    Variant variant();
    bool atEnd() const noexcept { return pos_ == size_; }
    // Raises when bytes are left over.
    void finish() const;

  private:
    template <class T>
    T scalar() {
        T v;
        raw(&v, sizeof v);
        return v;
    }
    void raw(void* data, std::size_t size);
    Variant variant(std::size_t depth);
    Variant array(std::size_t depth);

    const unsigned char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    ObjectCodec* codec_;
    Limits limits_;
    std::size_t elements_ = 0;
};

// One call as it crosses: the target handle, the kind, the member and its arguments.
struct Request {
    std::uint64_t handle = 0;
    CallKind kind = CallKind::Method;
    std::string member;
    std::vector<Variant> args;
};

std::string encodeRequest(std::uint64_t handle, CallKind kind, std::string_view member,
                          std::span<const Variant> args, ObjectCodec* codec,
                          const Limits& limits = {});
// The D-Bus argument decoder: received bytes to a call. Malformed or oversized input raises
// automation::Error; it never reads past the input.
Request decodeRequest(std::string_view bytes, ObjectCodec* codec, const Limits& limits = {});

// A reply: either the result and the arguments the callee changed, or an error.
struct Reply {
    bool failed = false;
    Variant result;
    std::vector<std::pair<std::uint8_t, Variant>> changed;
    std::int32_t number = 0;
    std::string description;
    std::string source;
};

std::string encodeResult(const Variant& result, std::span<const Variant> before,
                         std::span<const Variant> after, ObjectCodec* codec,
                         const Limits& limits = {});
std::string encodeError(const Error& error);
Reply decodeReply(std::string_view bytes, ObjectCodec* codec, const Limits& limits = {});

}  // namespace automation::remote
