/*
 * Plays the host in tests: each named object answers member calls from handlers that the test
 * scripted, and the calls are recorded as text the test can compare. A call arrives at invoke(),
 * which logs it first, then looks up the member's script and either throws the scripted failure,
 * runs a handler or reports the member as not found. Member names are lowercased for scripts and
 * stored values, so scripting and calling may differ in case, while the log keeps the caller's
 * spelling.
 */
#include "testsupport/fakehost.h"

#include <algorithm>

#include "automation/error.h"

namespace testsupport {

namespace {
std::string lowered(std::string_view s) {
    std::string out(s);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string joined(std::span<const Variant> args) {
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        out += automation::describe(args[i]);
    }
    return out;
}
}  // namespace

std::string Call::text() const {
    const std::string name = object + "." + member;
    switch (kind) {
        case CallKind::Method:
            return name + "(" + joined(args) + ")";
        case CallKind::Get:
            return args.empty() ? name : name + "[" + joined(args) + "]";
        case CallKind::Put: {
            // A put carries its value last and any index before it, so one argument prints as
            // "View.SpaceMode = I2(1)" and two as "name[index] = value".
            const std::span<const Variant> index(args.data(), args.empty() ? 0 : args.size() - 1);
            const std::string value = args.empty() ? "?" : automation::describe(args.back());
            return (index.empty() ? name : name + "[" + joined(index) + "]") + " = " + value;
        }
    }
    return name;
}

std::vector<std::string> CallLog::lines() const {
    std::vector<std::string> out;
    for (const auto& c : calls_) out.push_back(c.text());
    return out;
}

std::vector<std::string> CallLog::linesOf(std::string_view member) const {
    std::vector<std::string> out;
    // A bare member name matches that member on every object; "View.Refresh" narrows it to one.
    // Case counts here, unlike in script lookup.
    for (const auto& c : calls_)
        if (c.member == member || c.object + "." + c.member == member) out.push_back(c.text());
    return out;
}

FakeObject::FakeObject(std::string name, std::shared_ptr<CallLog> log)
    : name_(std::move(name)),
      log_(std::move(log)),
      values_(std::make_shared<std::map<std::string, Variant, std::less<>>>()) {}

FakeObject::Script& FakeObject::script(std::string_view member) {
    return scripts_[lowered(member)];
}

const FakeObject::Script* FakeObject::find(std::string_view member) const {
    auto it = scripts_.find(lowered(member));
    return it == scripts_.end() ? nullptr : &it->second;
}

FakeObject& FakeObject::on(std::string_view member, Handler handler) {
    script(member).get = std::move(handler);
    return *this;
}

FakeObject& FakeObject::onPut(std::string_view member, PutHandler handler) {
    script(member).put = std::move(handler);
    return *this;
}

FakeObject& FakeObject::returns(std::string_view member, Variant value) {
    return on(member, [value](std::span<Variant>) { return value; });
}

FakeObject& FakeObject::property(std::string_view member, Variant initial) {
    // The handlers capture the shared map and the key rather than this object, so they stay valid
    // however long they are kept, and value() sees what a put stored.
    auto values = values_;
    const std::string key = lowered(member);
    (*values)[key] = std::move(initial);
    on(member, [values, key](std::span<Variant>) { return values->at(key); });
    return onPut(member, [values, key](std::span<Variant> a) { (*values)[key] = a.back(); });
}

FakeObject& FakeObject::fail(std::string_view member, std::string description,
                             std::int32_t number) {
    Script& s = script(member);
    // Handlers already scripted stay in place, so heal() brings the earlier behaviour back.
    s.failing = true;
    s.description = std::move(description);
    s.number = number;
    return *this;
}

FakeObject& FakeObject::heal(std::string_view member) {
    script(member).failing = false;
    return *this;
}

Variant FakeObject::value(std::string_view member) const {
    auto it = values_->find(lowered(member));
    return it == values_->end() ? Variant() : it->second;
}

Variant FakeObject::invoke(std::string_view member, CallKind kind, std::span<Variant> args) {
    // Logged before any handler runs, so failing calls appear too and output arguments show what
    // the caller passed in, not what the handler wrote.
    if (auto log = log_.lock())
        log->add(Call{name_, std::string(member), kind, {args.begin(), args.end()}});
    const Script* s = find(member);
    if (s && s->failing) throw automation::Error(s->number, s->description);
    if (s && kind == CallKind::Put && s->put) {
        s->put(args);
        return {};
    }
    // Methods and gets share one handler; a put never falls back to it, so a put to a member
    // scripted only with on() or returns() ends as not found.
    if (s && kind != CallKind::Put && s->get) return s->get(args);
    throw automation::Error::memberNotFound(name_, member);
}

}  // namespace testsupport
