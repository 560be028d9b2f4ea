#include <gtest/gtest.h>

#include "automation/dispatch.h"
#include "automation/ref.h"

using namespace automation;

namespace {

// A tiny object with a method, a read-write property and a by-reference parameter.
class Counter : public Dispatchable<Counter> {
  public:
    static constexpr std::string_view kTypeName = "Counter";
    static std::span<const Member<Counter>> members() {
        static const Member<Counter> table[] = {
            {.name = "Value", .get = &Counter::getValue, .put = &Counter::putValue},
            {.name = "Add", .get = &Counter::add, .minArgs = 1, .maxArgs = 2},
            {.name = "Swap", .get = &Counter::swap, .minArgs = 1, .maxArgs = 1},
            {.name = "Between", .get = &Counter::between, .minArgs = 2, .maxArgs = 3},
            {.name = "Limit", .put = &Counter::putLimit, .minArgs = 1, .maxArgs = 1},
        };
        return table;
    }

  private:
    Variant getValue(Args&) { return value_; }
    void putValue(Args& a) { value_ = a.value().toI4(); }
    Variant add(Args& a) {
        value_ += a[0].toI4() * (a.given(1) ? a[1].toI4() : 1);
        return value_;
    }
    Variant swap(Args& a) {
        const std::int32_t old = value_;
        value_ = a[0].toI4();
        a.out(0) = old;
        return {};
    }
    // Counts the handlers that ran: a refused call must not reach one.
    Variant between(Args& a) {
        ++handled;
        return Variant(value_ >= a[0].toI4() && value_ <= a[1].toI4());
    }
    void putLimit(Args& a) {
        ++handled;
        limit_[a[0].toI4() & 1] = a.value().toI4();
    }
    std::int32_t value_ = 0;
    std::int32_t limit_[2] = {};

  public:
    int handled = 0;
};

TEST(Dispatch, NamesInAnyCaseAndContractOrder) {
    Ref c(std::make_shared<Counter>());
    c.put("vALUE", 5);
    EXPECT_EQ(c.get("value").toI4(), 5);
    EXPECT_EQ(c.call("ADD", 2).toI4(), 7);
    const std::vector<std::string_view> order{"Value", "Add", "Swap", "Between", "Limit"};
    EXPECT_EQ(c.object()->memberNames(), order);
}

TEST(Dispatch, OmittedArgumentsAsShorterListOrMarker) {
    Ref c(std::make_shared<Counter>());
    EXPECT_EQ(c.call("Add", 3).toI4(), 3);
    EXPECT_EQ(c.call("Add", 3, Variant::missing()).toI4(), 6);
    EXPECT_EQ(c.call("Add", 3, 2).toI4(), 12);
}

TEST(Dispatch, ByReferenceArgumentsAreWrittenBack) {
    Ref c(std::make_shared<Counter>());
    c.put("Value", 9);
    std::array<Variant, 1> args{Variant(4)};
    c.invoke("Swap", CallKind::Method, args);
    EXPECT_EQ(args[0], Variant(9));
    EXPECT_EQ(c.get("Value").toI4(), 4);
}

// The numbers and descriptions callers' error handlers see; the count checks are the
// dispatcher's, made before any handler runs.
TEST(Dispatch, StandardErrors) {
    auto counter = std::make_shared<Counter>();
    Ref c(counter);
    struct Case {
        std::function<void()> call;
        std::int32_t number;
        std::string description;
    };
    const Case cases[] = {
        {[&] { c.call("Nope"); }, Error::kMemberNotFound,
         "Object doesn't support this property or method: Counter.Nope"},
        // Too many arguments, for a method and for a put.
        {[&] { c.call("Add", 1, 2, 3); }, Error::kWrongArgumentCount,
         "Wrong number of arguments or invalid property assignment: Counter.Add"},
        {[&] { c.put("Value", 1, 2); }, Error::kWrongArgumentCount,
         "Wrong number of arguments or invalid property assignment: Counter.Value"},
        // A kind of call the member has no handler for.
        {[&] { c.put("Add", 1); }, Error::kWrongArgumentCount,
         "Wrong number of arguments or invalid property assignment: Counter.Add"},
        {[&] { c.get("Limit"); }, Error::kWrongArgumentCount,
         "Wrong number of arguments or invalid property assignment: Counter.Limit"},
        // A put whose index argument is missing, so no value is left to assign.
        {[&] { c.put("Limit", 5); }, Error::kWrongArgumentCount,
         "Wrong number of arguments or invalid property assignment: Counter.Limit"},
        // Required arguments left off the end: the first missing one is named.
        {[&] { c.call("Add"); }, Error::kArgumentNotOptional,
         "Argument not optional: Counter.Add argument 1"},
        {[&] { c.call("Between", 1); }, Error::kArgumentNotOptional,
         "Argument not optional: Counter.Between argument 2"},
        // A required argument passed as the omitted marker.
        {[&] { c.call("Between", Variant::missing(), 2); }, Error::kArgumentNotOptional,
         "Argument not optional: Counter.Between argument 1"},
        {[&] { c.call("Add", u"x"); }, Error::kTypeMismatch, "Type mismatch"},
        {[] { Ref().call("Add"); }, Error::kObjectNotSet, "Object variable not set: Add"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.description);
        try {
            k.call();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), k.number);
            EXPECT_EQ(e.description(), k.description);
        }
    }
    EXPECT_EQ(counter->handled, 1) << "only the call with the omitted marker reaches a handler";
}

// Answers the context its handler was given.
struct Probe : Dispatchable<Probe> {
    static constexpr std::string_view kTypeName = "Probe";
    static std::span<const Member<Probe>> members() {
        static const Member<Probe> table[] = {{.name = "Where", .get = &Probe::where}};
        return table;
    }
    Variant where(Args& a) { return Variant(std::u16string(a.where().begin(), a.where().end())); }
};

TEST(Dispatch, HandlersSeeTheirContext) {
    Ref p(std::make_shared<Probe>());
    EXPECT_EQ(p.call("wHERE"), Variant(u"Probe.Where")) << "the table's spelling, not the caller's";
}

}  // namespace
