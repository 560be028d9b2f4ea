// The other process of the remote tests: a server that registers a test object, or a client
// that attaches, takes handles and waits to be killed.
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "automation/dispatch.h"
#include "automation/ref.h"
#include "automation/remote/running.h"

using namespace automation;

namespace {

class Item final : public Dispatchable<Item> {
  public:
    static constexpr std::string_view kTypeName = "Item";
    explicit Item(std::u16string name) : name_(std::move(name)) {}

    static std::span<const Member<Item>> members() {
        static const Member<Item> table[] = {
            {"Name", &Item::getName, &Item::putName, 0, 0},
        };
        return table;
    }

  private:
    Variant getName(Args&) { return name_; }
    void putName(Args& a) { name_ = a.value().toString(); }
    std::u16string name_;
};

class Root final : public Dispatchable<Root> {
  public:
    static constexpr std::string_view kTypeName = "Root";

    static std::span<const Member<Root>> members() {
        static const Member<Root> table[] = {
            {"Echo", &Root::echo, nullptr, 1, 1},
            {"Swap", &Root::swap, nullptr, 2, 2},
            {"Fill", &Root::fill, nullptr, 1, 1},
            {"Raise", &Root::raise, nullptr, 2, 3},
            {"Make", &Root::make, nullptr, 1, 1},
            {"Child", &Root::child, nullptr, 0, 0, "o"},
            {"Same", &Root::same, nullptr, 2, 2},
            {"Call", &Root::call, nullptr, 2, 3},
            {"Hold", &Root::hold, nullptr, 1, 1},
            {"Held", &Root::held, nullptr, 0, 0},
            {"Handles", &Root::handles, nullptr, 0, 0},
            {"Sleep", &Root::sleep, nullptr, 1, 1},
            {"Value", &Root::value, &Root::putValue, 0, 0},
        };
        return table;
    }

  private:
    Variant echo(Args& a) { return a.size() ? Variant(a.out(0)) : Variant(); }
    // The results travel only in the argument slots; the returned value stays Empty, so a caller
    // sees the exchange only if its arguments are written back.
    Variant swap(Args& a) {
        std::swap(a.out(0), a.out(1));
        return {};
    }
    Variant fill(Args& a) {
        // Each pair is a lower bound and a count, so the first index runs 1 to 2 and the second 0
        // to 1. The four elements differ in type, one being an object.
        Array out({{1, 2}, {0, 2}});
        out.at(1, 0) = std::int16_t{10};
        out.at(2, 0) = u"b";
        out.at(1, 1) = 2.5;
        out.at(2, 1) = child_;
        a.out(0) = std::move(out);
        return true;
    }
    // The source is optional: with two arguments the error carries an empty one.
    Variant raise(Args& a) {
        throw Error(a[0].toI4(), a[1].toUtf8(), a.given(2) ? a[2].toUtf8() : std::string());
    }
    Variant make(Args& a) { return std::make_shared<Item>(a[0].toString()); }
    Variant child(Args&) { return child_; }
    Variant same(Args& a) { return a[0].toObject() == a[1].toObject(); }
    // Calls the given object before answering its own caller. When that object lives in the
    // calling process, the caller must serve the call while it waits. At most one argument is
    // passed on.
    Variant call(Args& a) {
        Ref target(a[0]);
        return a.given(2) ? target.call(a[1].toUtf8(), a[2]) : target.call(a[1].toUtf8());
    }
    // The reference outlives the call, so a client's object stays in use here until Hold is given
    // another object or none.
    Variant hold(Args& a) {
        held_ = a[0].toObject();
        return {};
    }
    Variant held(Args&) { return held_; }
    Variant handles(Args&) { return static_cast<std::int32_t>(remote::exportedHandleCount()); }
    Variant sleep(Args& a) {
        std::this_thread::sleep_for(std::chrono::milliseconds(a[0].toI4()));
        return {};
    }
    Variant value(Args&) { return value_; }
    void putValue(Args& a) { value_ = a.value(); }

    // Made once per Root, so every Child call returns the same object, whereas Make creates a new
    // one each time.
    ObjectRef child_ = std::make_shared<Item>(u"child");
    ObjectRef held_;
    Variant value_ = std::int32_t{42};
};

class Callback final : public Dispatchable<Callback> {
  public:
    static constexpr std::string_view kTypeName = "Callback";
    static std::span<const Member<Callback>> members() {
        static const Member<Callback> table[] = {{"Ping", &Callback::ping, nullptr, 0, 0}};
        return table;
    }

  private:
    Variant ping(Args&) { return u"pong"; }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) return 2;
    const std::string mode = argv[1];
    const std::string name = argv[2];
    try {
        if (mode == "server") {
            registerActiveObject(name, std::make_shared<Root>());
        } else if (mode == "client") {
            // Holds handles of the server and gives it one of its own, then waits to be killed.
            static Ref root(getActiveObject(name));
            // Static references outlive the try block. As locals they would be destroyed before
            // the ready line, and the client would have no handles left to lose when it is killed.
            static Ref child(root.get("Child"));
            static Ref made(root.call("Make", u"kept"));
            root.call("Hold", std::make_shared<Callback>());
        } else {
            return 2;
        }
    } catch (const Error& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    // The parent waits for this line, so it comes only after the object is registered or the
    // handles are taken. Output to a pipe is buffered, and without the flush the line would stay
    // here while the event loop runs.
    std::printf("ready\n");
    std::fflush(stdout);
    // Incoming calls are delivered by this event loop, and it also keeps the client alive until it
    // is killed.
    return app.exec();
}
