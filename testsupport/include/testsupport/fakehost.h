#pragma once

// The scripted fake host: automation objects whose members are lambdas, with every call
// (object, member, kind, arguments) written to one shared log, and any member able to fail
// with a given description. Deliverable tests check call orders and failure paths with it.

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "automation/dispatch.h"

namespace testsupport {

using automation::CallKind;
using automation::Variant;

// One call as the callee saw it, arguments as passed in.
struct Call {
    std::string object;
    std::string member;
    CallKind kind = CallKind::Method;
    std::vector<Variant> args;

    // `View.Refresh()` for a method, `View.SpaceMode` or `Properties.Item[String("Aperture")]`
    // for a get, `View.SpaceMode = I2(1)` for a put.
    std::string text() const;
};

class CallLog {
  public:
    void add(Call call) { calls_.push_back(std::move(call)); }
    const std::vector<Call>& calls() const { return calls_; }
    // Every call as text, in order.
    std::vector<std::string> lines() const;
    // Only the calls of one member ("Refresh") or one object and member ("View.Refresh").
    std::vector<std::string> linesOf(std::string_view member) const;
    void clear() { calls_.clear(); }

  private:
    std::vector<Call> calls_;
};

// An automation object of the fake host. Members not scripted raise "member not found".
class FakeObject : public automation::Dispatch {
  public:
    using Handler = std::function<Variant(std::span<Variant> args)>;
    using PutHandler = std::function<void(std::span<Variant> args)>;

    FakeObject(std::string name, std::shared_ptr<CallLog> log);

    // Serves method calls and gets of `member`; the handler may write by-reference arguments.
    FakeObject& on(std::string_view member, Handler handler);
    // Serves puts of `member`; the value is the last argument.
    FakeObject& onPut(std::string_view member, PutHandler handler);
    // A method or get that always answers `value`.
    FakeObject& returns(std::string_view member, Variant value);
    // A read-write property holding `initial`; puts store the value.
    FakeObject& property(std::string_view member, Variant initial);
    // Every call of `member` (any kind) raises an automation error with this description.
    FakeObject& fail(std::string_view member, std::string description, std::int32_t number = 1000);
    // Stops failing `member`.
    FakeObject& heal(std::string_view member);
    // The value a `property` holds now.
    Variant value(std::string_view member) const;

    Variant invoke(std::string_view member, CallKind kind, std::span<Variant> args) override;
    std::string_view typeName() const override { return name_; }

  private:
    struct Script {
        Handler get;
        PutHandler put;
        bool failing = false;
        std::int32_t number = 0;
        std::string description;
    };
    Script& script(std::string_view member);
    const Script* find(std::string_view member) const;

    std::string name_;
    // Weak: the log keeps the objects passed as arguments, so a strong reference back would
    // make a cycle that outlives the test.
    std::weak_ptr<CallLog> log_;
    std::map<std::string, Script, std::less<>> scripts_;  // keys lower-cased
    std::shared_ptr<std::map<std::string, Variant, std::less<>>> values_;
};

// Makes fake objects that share one log; the log lives as long as the host.
class FakeHost {
  public:
    FakeHost() : log_(std::make_shared<CallLog>()) {}
    std::shared_ptr<FakeObject> object(std::string name) {
        return std::make_shared<FakeObject>(std::move(name), log_);
    }
    CallLog& log() { return *log_; }
    const CallLog& log() const { return *log_; }

  private:
    std::shared_ptr<CallLog> log_;
};

}  // namespace testsupport
