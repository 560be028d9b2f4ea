// The byte encoding on its own: what crosses comes back the same, and hostile bytes are
// refused with an automation::Error.
#include <gtest/gtest.h>

#include "automation/error.h"
#include "automation/remote/wire.h"

using namespace automation;
using namespace automation::remote;

namespace {

// Hands out handle numbers for objects and resolves them back, like a peer does.
class TableCodec final : public ObjectCodec {
  public:
    // The handle is the object's position counted from 1, so 0 never names an object. An object
    // exported twice gets two handles, and both lead back to it.
    Handle exportObject(const ObjectRef& object) override {
        objects.push_back(object);
        return {Origin::Receiver, objects.size(), {}};
    }
    // The id is checked at both ends before it becomes an index: 0 would wrap around in id - 1,
    // and anything above the table's size was never handed out.
    ObjectRef importObject(const Handle& h) override {
        if (h.origin != Origin::Receiver || h.id == 0 || h.id > objects.size())
            throw Error(Error::kObjectNotSet, "Unknown object handle");
        return objects[h.id - 1];
    }
    // Holds strong references, so an exported object lives as long as the codec and comes back as
    // the same pointer.
    std::vector<ObjectRef> objects;
};

// Has no members because these tests need just its identity: an object that crosses must compare
// equal to the one that was sent.
class Thing final : public Dispatchable<Thing> {
  public:
    static constexpr std::string_view kTypeName = "Thing";
    static std::span<const Member<Thing>> members() { return {}; }
};

// Indexes run -2..-1 by 3..4, so lower bounds that are negative or not zero must survive too. The
// object may be null, which gives an array that needs no handle.
Variant mixedArray(const ObjectRef& object) {
    Array a({{-2, 2}, {3, 2}});
    a.at(-2, 3) = u"\u00e9";
    a.at(-1, 3) = object;
    a.at(-2, 4) = Array::vector(1, 7);
    a.at(-1, 4) = Variant::missing();
    return a;
}

TEST(Wire, RequestsAndRepliesRoundTrip) {
    TableCodec codec;
    const ObjectRef thing = std::make_shared<Thing>();
    const std::vector<Variant> args{Variant(),
                                    Variant::null(),
                                    Variant(std::int16_t{-5}),
                                    Variant(std::int32_t{70000}),
                                    Variant(2.5),
                                    Variant(u"ab"),
                                    Variant(true),
                                    Variant::missing(),
                                    Variant(thing),
                                    Variant(ObjectRef()),
                                    mixedArray(thing)};
    // The same codec encodes and decodes, so the handles written here resolve in the table that
    // issued them.
    const std::string bytes = encodeRequest(9, CallKind::Put, "Value", args, &codec);
    const Request q = decodeRequest(bytes, &codec);
    EXPECT_EQ(q.handle, 9u);
    EXPECT_EQ(q.kind, CallKind::Put);
    EXPECT_EQ(q.member, "Value");
    EXPECT_EQ(q.args, args);

    // encodeResult compares the arguments before and after the call. Just index 2 differs, -5
    // against 6, so the reply must carry the single pair (2, 6), with the index counted from 0.
    std::vector<Variant> after = args;
    after[2] = std::int16_t{6};
    const Reply r = decodeReply(encodeResult(Variant(u"ok"), args, after, &codec), &codec);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.result, Variant(u"ok"));
    ASSERT_EQ(r.changed.size(), 1u);  // only what the callee changed goes back
    EXPECT_EQ(r.changed[0].first, 2);
    EXPECT_EQ(r.changed[0].second, Variant(std::int16_t{6}));

    const Reply e = decodeReply(encodeError(Error(1004, "locked", "Quillex")), &codec);
    EXPECT_TRUE(e.failed);
    EXPECT_EQ(e.number, 1004);
    EXPECT_EQ(e.description, "locked");
    EXPECT_EQ(e.source, "Quillex");
}

TEST(Wire, EveryTruncationIsRefused) {
    TableCodec codec;
    const std::string bytes =
        encodeRequest(1, CallKind::Method, "Add", {{Variant(u"xy"), mixedArray(nullptr)}}, &codec);
    // Cuts the message at each length from 0 to one byte short, so no prefix may pass for a
    // complete request, wherever the cut falls.
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_THROW(decodeRequest(std::string_view(bytes).substr(0, n), &codec), Error) << n;
    // Appended as a char, which makes the message one byte longer. The literal "\0" would append
    // nothing.
    EXPECT_THROW(decodeRequest(bytes + '\0', &codec), Error);  // trailing bytes
}

// Writes a valid start of a request in wire order: handle, call kind, member name, argument count.
// Bytes appended to it are read as the one argument, so a refusal comes from them. No object is
// written, so the writer needs no codec.
std::string header() {
    Writer w(nullptr);
    w.u64(1);
    w.u8(1);
    w.name("M");
    w.u8(1);  // one argument follows
    return w.take();
}

TEST(Wire, HostileValuesAreRefused) {
    struct Case {
        const char* what;
        std::string argument;
        const char* expected;
    };
    // Takes ints because values such as 0xff would be a narrowing error in a list of signed chars.
    auto bytes = [](std::initializer_list<int> b) {
        std::string s;
        for (int c : b) s += static_cast<char>(c);
        return s;
    };
    // The first byte is the type code and integers are little-endian. In the bounds case ff ff ff
    // 7f is a lower bound of 2147483647, and with a count of 2 the upper bound would be
    // 2147483648. The 2-D case asks for 65535 * 65535 = 4294836225 elements, which must be refused
    // from the counts alone, as no elements follow.
    const Case cases[] = {
        {"unknown type", bytes({4}), "unknown type"},
        {"Boolean 2", bytes({11, 2}), "Boolean"},
        {"string longer than the message", bytes({8, 0xff, 0xff, 0xff, 0x7f}), "truncated"},
        {"three dimensions", bytes({12, 3}), "dimensions"},
        {"negative count", bytes({12, 1, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}), "negative"},
        {"bounds past the integer range", bytes({12, 1, 0xff, 0xff, 0xff, 0x7f, 2, 0, 0, 0, 0, 0}),
         "bounds"},
        {"huge 2-D count",
         bytes({12, 2, 0, 0, 0, 0, 0xff, 0xff, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0, 0}),
         "exceeds the limit"},
        {"object origin 3", bytes({9, 3}), "origin"},
        {"unknown handle", bytes({9, 1, 5, 0, 0, 0, 0, 0, 0, 0}), "Unknown object handle"},
    };
    // Nothing is ever exported to this codec, so handle 5 is unknown to it.
    TableCodec codec;
    for (const Case& c : cases) {
        try {
            decodeRequest(header() + c.argument, &codec);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const Error& e) {
            EXPECT_NE(e.description().find(c.expected), std::string::npos)
                << c.what << ": " << e.description();
        }
    }
}

TEST(Wire, LimitsApplyToSenderAndReceiver) {
    Limits small;
    small.maxElements = 10;
    small.maxDepth = 2;
    small.maxBytes = 64;
    TableCodec codec;
    // Three arrays, each inside the one before, against a maximum depth of 2.
    Variant deep = Array::vector(1);
    deep.array().at(0) = Array::vector(1);
    deep.array().at(0).array().at(0) = Array::vector(1);
    const std::vector<std::vector<Variant>> refused{
        {Variant(Array::vector(10))},         // 11 values
        {deep},                               // three levels
        {Variant(std::u16string(40, u'x'))},  // 80 bytes of text
        std::vector<Variant>(65, Variant()),  // more arguments than a call takes
    };
    for (const auto& args : refused) {
        EXPECT_THROW(encodeRequest(1, CallKind::Method, "M", args, &codec, small), Error);
        // The sender must be let off its own limits to produce the message at all; then the
        // receiver's check is what refuses it. The argument count is one byte on the wire, so 255
        // is the highest limit that makes sense.
        Limits lax;
        lax.maxArgs = 255;
        const std::string bytes = encodeRequest(1, CallKind::Method, "M", args, &codec, lax);
        EXPECT_THROW(decodeRequest(bytes, &codec, small), Error);
    }
}

}  // namespace
