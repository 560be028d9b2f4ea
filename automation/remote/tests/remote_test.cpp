// Calls between this process and a real second process on the test's private session bus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <csignal>
#include <limits>
#include <memory>

#include "automation/dispatch.h"
#include "automation/ref.h"
#include "automation/remote/running.h"
#include "marshal.h"
#include "protocol.h"
#include "socketplace.h"
#include "testsupport/qtapp.h"

using namespace automation;
using namespace std::chrono_literals;

namespace {

// A helper process that runs until the test ends or kills it.
class PeerProcess {
  public:
    qint64 pid() const { return process_.processId(); }
    // Blocks until the peer has printed its first line, so a test may attach as soon as the
    // constructor returns. Throws when the process does not start within 10 s or stays silent for
    // 20 s.
    PeerProcess(const char* mode, const std::string& name,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        process_.setProcessEnvironment(env);
        // Only the error channel is forwarded to the test's own output; standard output stays
        // readable here for the ready line.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(QX_REMOTE_PEER),
                       {QString::fromLatin1(mode), QString::fromStdString(name)});
        if (!process_.waitForStarted(10000)) throw std::runtime_error("peer did not start");
        // Readiness to read may mean just part of a line, so the wait repeats until a whole one
        // has arrived.
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(20000)) throw std::runtime_error("peer not ready");
        process_.readLine();
    }
    ~PeerProcess() {
        // Once the process has ended its id reads as 0, and kill(0, ...) would signal the test's
        // own process group, hence the check. A peer left stopped by SIGSTOP is resumed before it
        // is killed.
        if (process_.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(process_.processId()), SIGCONT);
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    // Waits up to 5 s for the exit, so that what follows meets a process that has gone. The
    // destructor then finds it not running and does nothing.
    void kill() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    // Call this only while the peer runs, since the id is 0 afterwards and the signal would go to
    // the caller's process group.
    void signal(int sig) { ::kill(static_cast<pid_t>(process_.processId()), sig); }

  private:
    QProcess process_;
};

// An object of the test process that is handed to the server, which then calls it from outside.
// The total is public so that a test can confirm the calls reached this very instance and not a
// copy.
class Callback final : public Dispatchable<Callback> {
  public:
    static constexpr std::string_view kTypeName = "Counter";
    static std::span<const Member<Callback>> members() {
        static const Member<Callback> table[] = {
            {"Add", &Callback::add, nullptr, 1, 1},
            {"Ask", &Callback::ask, nullptr, 1, 1},
        };
        return table;
    }
    std::int32_t total = 0;

  private:
    // Returns the running total, so the answers depend on earlier calls: adding 5 and then 2 gives
    // 5 and then 7.
    Variant add(Args& a) { return total += a[0].toI4(); }
    // Calls the server again while the server is calling us: two levels of nesting.
    Variant ask(Args& a) { return Ref(a[0]).get("Child").toObject() ? u"yes" : u"no"; }
};

// One server process serves the whole suite, so its state carries over from test to test: handle
// counts are compared with a value taken beforehand, and an object given to Hold is taken back at
// the end. A derived fixture inherits the suite set-up and starts a server of its own under the
// same name, after the earlier one has been deleted.
class Remote : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        testsupport::coreApplication();
        // The timeout belongs to the process, not to a reference, so a test that shortens it has
        // to set it back.
        remote::setCallTimeout(10s);
        server_ = new PeerProcess("server", kName);
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    Ref root() { return Ref(getActiveObject(kName)); }
    std::int32_t serverHandles() { return root().get("Handles").toI4(); }

    static constexpr const char* kName = "Quillex.RemoteTest";
    static PeerProcess* server_;
};
PeerProcess* Remote::server_ = nullptr;

// The first index runs -1 to 0 and the second 5 to 7. With the first index varying fastest the
// elements cross as 5, "x5", 6, "x6", 7, "x7", so a mix-up of bounds or order shows in the
// comparison.
Variant twoDimensional() {
    Array a({{-1, 2}, {5, 3}});
    for (std::int32_t j = 5; j < 8; ++j) {
        a.at(-1, j) = std::int32_t{j};
        a.at(0, j) = Variant::fromUtf8("x" + std::to_string(j));
    }
    return a;
}

// The inner array starts at 1 and the outer at 0, so both array forms of the protocol appear, one
// inside the other. Null, an omitted argument and a default array are also tried as elements.
Variant nested() {
    Array inner = Array::vector(2, 1);
    inner.at(1) = 1.5;
    inner.at(2) = Variant::null();
    Array outer = Array::vector(3);
    outer.at(0) = inner;
    outer.at(1) = Array();
    outer.at(2) = Variant::missing();
    return outer;
}

TEST_F(Remote, EveryVariantKindRoundTripsExactly) {
    // The text with the NUL needs its explicit length, as a constructor taking only the pointer
    // would stop at the NUL. The 12 units are six up to the first space, two for the surrogate
    // pair and four for the rest; the lone surrogate is added after them.
    const Variant cases[] = {
        Variant(),
        Variant::null(),
        Variant(std::int16_t{-32768}),
        Variant(std::int16_t{32767}),
        Variant(std::int32_t{-2147483647 - 1}),
        Variant(0.1),
        Variant(-0.0),
        Variant(1e308),
        Variant(u""),
        // A surrogate pair, an embedded NUL and a lone surrogate cross as the same code units.
        Variant(std::u16string(u"Gr\u00fc\u00dfe \U0001F600 a\0b", 12) + char16_t(0xD800)),
        Variant(true),
        Variant(false),
        Variant::missing(),
        Variant(Array::vector(0)),
        twoDimensional(),
        nested(),
    };
    const Ref server = root();
    for (const Variant& v : cases) {
        const Variant back = server.call("Echo", v);
        EXPECT_EQ(back, v) << describe(v) << " came back as " << describe(back);
    }
}

TEST_F(Remote, ByReferenceResultsComeBackIntoTheCallersSpan) {
    const Ref server = root();
    // The two slots start with different types, so the exchange has to replace the type as well as
    // the value of each.
    std::array<Variant, 2> args{Variant(u"left"), Variant(std::int16_t{7})};
    server.invoke("Swap", CallKind::Method, args);
    EXPECT_EQ(args[0], Variant(std::int16_t{7}));
    EXPECT_EQ(args[1], Variant(u"left"));

    // The slot goes out Empty and comes back holding an array, which shows that an argument can
    // serve purely as output.
    std::array<Variant, 1> out{};
    EXPECT_EQ(server.invoke("Fill", CallKind::Method, out), Variant(true));
    ASSERT_TRUE(out[0].isArray());
    const Array& a = out[0].array();
    EXPECT_EQ(a.lower(0), 1);
    // The second dimension starts at 0 and has two elements, so its upper bound is 0 + 2 - 1 = 1.
    EXPECT_EQ(a.upper(1), 1);
    EXPECT_EQ(a.at(1, 0), Variant(std::int16_t{10}));
    // The child inside the array and the one fetched by name arrive in separate replies, yet must
    // resolve to the same object here.
    EXPECT_EQ(a.at(2, 1).toObject(), server.get("Child").toObject());
}

TEST_F(Remote, ErrorsCarryNumberDescriptionAndSource) {
    const Ref server = root();
    struct Case {
        std::function<void()> call;
        std::int32_t number;
        std::string description;
        std::string source;
    };
    // The first error is thrown by the member itself and carries all three parts. The others arise
    // from a missing name, from two arguments where the table allows one, and from an array that
    // Make cannot read as a string; these have no source.
    const Case cases[] = {
        {[&] { server.call("Raise", std::int32_t{1004}, u"Drawing is locked", u"Quillex"); }, 1004,
         "Drawing is locked", "Quillex"},
        {[&] { server.call("NoSuchMember"); }, Error::kMemberNotFound, "Root.NoSuchMember", ""},
        {[&] { server.call("Echo", 1, 2); }, Error::kWrongArgumentCount, "Root.Echo", ""},
        {[&] { server.call("Make", Array::vector(1)); }, Error::kTypeMismatch, "Type mismatch", ""},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no error for " << c.description;
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), c.number) << e.description();
            // The description only has to contain the expected text, while number and source must
            // match exactly.
            EXPECT_NE(e.description().find(c.description), std::string::npos) << e.description();
            EXPECT_EQ(e.source(), c.source);
        }
    }
}

TEST_F(Remote, ServerObjectsKeepTheirIdentityAndCanBePassedBack) {
    const Ref server = root();
    const Ref child(server.get("Child"));
    EXPECT_EQ(child.object()->typeName(), "Item");
    // Fetching the child or attaching to the server a second time must give a reference equal to
    // the first, although each is a new request.
    EXPECT_EQ(Ref(server.get("Child")), child);
    EXPECT_EQ(Ref(getActiveObject(kName)), server);
    // The server compares the two objects on its own side, so True means that the reference sent
    // back was resolved to its original object and not wrapped in another proxy.
    EXPECT_EQ(server.call("Same", child.asVariant(), server.get("Child")), Variant(true));

    const Ref made(server.call("Make", u"made"));
    // The member is registered as "Name", so this also shows that the case of a member name does
    // not matter.
    EXPECT_EQ(made.get("name"), Variant(u"made"));
    made.put("Name", u"renamed");
    EXPECT_EQ(made.get("Name"), Variant(u"renamed"));
    // An object reference that is empty must stay an object on its way back and not turn into
    // Empty or Null.
    EXPECT_EQ(server.call("Echo", ObjectRef()), Variant(ObjectRef()));
}

TEST_F(Remote, ServerCallsBackIntoClientObjectsWhileTheClientWaits) {
    const Ref server = root();
    auto counter = std::make_shared<Callback>();
    // The server answers only after it has called Add here, so this process has to serve that call
    // while its own is pending. Without that both sides would wait for each other.
    EXPECT_EQ(server.call("Call", counter, u"Add", std::int32_t{5}), Variant(std::int32_t{5}));
    EXPECT_EQ(server.call("Call", counter, u"Add", std::int32_t{2}), Variant(std::int32_t{7}));
    EXPECT_EQ(counter->total, 7);
    // Here the chain goes one step further: the server calls Ask, and Ask calls the server for its
    // child before the first call has been answered.
    EXPECT_EQ(server.call("Call", counter, u"Ask", server.asVariant()), Variant(u"yes"));

    // Handed back, the server's handle resolves to the very object of this process.
    server.call("Hold", counter);
    EXPECT_EQ(server.get("Held").toObject(), ObjectRef(counter));
    // Handing over an empty reference replaces the one the server kept, which lets its proxy to
    // the counter go.
    server.call("Hold", ObjectRef());
    // Once the server dropped its proxies, this process holds nothing for it any more. The
    // server releases after it has answered, so the release may still be on its way: deliver
    // incoming calls until it has come (the limit only guards against one that never does).
    server.call("Echo", 1);
    QElapsedTimer waited;
    waited.start();
    while (remote::exportedHandleCount() != 0 && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(remote::exportedHandleCount(), 0u);
}

TEST_F(Remote, ReleasingTheProxyReleasesTheServersHandle) {
    const Ref server = root();
    // Only differences from this count are checked, since the server may already hold handles for
    // objects given out earlier.
    const std::int32_t before = serverHandles();
    {
        // The block ends the life of both references. As the server gave the handle out twice, the
        // count returns to its old value only if both uses are given back.
        const Ref made(server.call("Make", u"temporary"));
        EXPECT_EQ(serverHandles(), before + 1);
        const Ref again(server.call("Echo", made.asVariant()));  // same handle, counted twice
        EXPECT_EQ(again, made);
    }
    // The release travels before the next call on the same connection.
    EXPECT_EQ(serverHandles(), before);

    // A call refused before it is sent gives none of its objects away.
    const std::size_t exported = remote::exportedHandleCount();
    // The array has 1,048,577 elements, one more than the default limit of values in a message.
    // The object stands before it in the list, so a handle may already have been made when the
    // limit is hit, and it must be withdrawn again.
    EXPECT_THROW(server.call("Call", std::make_shared<Callback>(), Array::vector((1 << 20) + 1)),
                 Error);
    EXPECT_EQ(remote::exportedHandleCount(), exported);
}

TEST_F(Remote, AKilledClientsHandlesAreReleased) {
    const std::int32_t before = serverHandles();
    {
        // The constructor returns after the client's ready line, so its handles are taken and its
        // callback is already held by the server.
        PeerProcess client("client", kName);
        EXPECT_GE(serverHandles(), before + 2);  // child, made (the root needs no hold)
        EXPECT_TRUE(root().get("Held").isObject());
        // The client is killed outright and cannot release anything itself; the server has to
        // notice that its connection is gone.
        client.kill();
        // The server learns of the death in its own time, so the count is polled for up to 5 s
        // instead of being read once.
        QElapsedTimer waited;
        waited.start();
        while (serverHandles() != before && waited.elapsed() < 5000) QThread::msleep(20);
        EXPECT_EQ(serverHandles(), before);
    }
    // The server's proxy to the dead client's object fails at once instead of waiting.
    QElapsedTimer took;
    took.start();
    try {
        // The call itself reaches a live server; it is the server's onward call to Ping that
        // fails, and that error has to come back through both processes.
        root().call("Call", root().get("Held"), u"Ping");
        ADD_FAILURE() << "calling a gone client succeeded";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), Error::kNotRunning) << e.description();
        EXPECT_NE(e.description().find("no longer available"), std::string::npos)
            << e.description();
    }
    // The bound lies well under the 10 s call timeout, so an error that came only from waiting the
    // timeout out would fail here.
    EXPECT_LT(took.elapsed(), 5000);
    // Clears the proxy to the dead client, so that later tests on this shared server do not find
    // it.
    root().call("Hold", ObjectRef());
}

// The tests run with a runtime folder of their own, so the server listens on a private socket
// (in a short folder of the user's when the build tree is too deep for a socket address).
TEST_F(Remote, ProxiesTalkOverThePrivateSocketAndTheBusServesTheSameObjects) {
    // The socket's name contains a process id, so the server's must be given here, not this
    // process's own.
    const QString socket = remote::privateSocketPlace(qEnvironmentVariable("XDG_RUNTIME_DIR"),
                                                      QDir::tempPath(), server_->pid())
                               .path;
    ASSERT_TRUE(QFileInfo(socket).exists()) << socket.toStdString();
    const QString folder = QFileInfo(socket).path();
    // Qt reports the current user's rights beside the owner's. The user bits are masked out, and
    // what remains must be exactly the owner's read, write and enter, with nothing for group or
    // others.
    ASSERT_EQ(
        QFileInfo(folder).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        << "the socket's folder must be the user's alone";
    const Ref fast = root();
    EXPECT_TRUE(remote::talksPrivately(fast.object()));

    // The switch is off only while attaching. The reference made in between must stay on the bus
    // after it is turned on again, which gives two routes to one server.
    remote::setPeerToPeer(false);
    const Ref slow(getActiveObject(kName));
    remote::setPeerToPeer(true);
    EXPECT_FALSE(remote::talksPrivately(slow.object()));
    // The object is created over the socket and then used over the bus, so its handle has to be
    // valid on both routes.
    const Ref made(fast.call("Make", u"both ways"));
    EXPECT_EQ(slow.call("Same", made.asVariant(), made.asVariant()), Variant(true));
    EXPECT_EQ(Ref(slow.call("Echo", made.asVariant())).get("Name"), Variant(u"both ways"));

    // Only root can start a program as another user, so for everyone else the test ends here with
    // what it has checked so far.
    if (::getuid() != 0 || !QFile::exists(QStringLiteral("/usr/bin/setpriv"))) return;
    // Another user cannot even reach the socket.
    QProcess other;
    other.start(
        QStringLiteral("/usr/bin/setpriv"),
        {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
         QStringLiteral("--clear-groups"), QStringLiteral("/usr/bin/dbus-send"),
         QStringLiteral("--address=unix:path=") + socket, QStringLiteral("--print-reply"),
         QStringLiteral("/Quillex/RemoteTest"), QStringLiteral("org.freedesktop.DBus.Peer.Ping")});
    ASSERT_TRUE(other.waitForFinished(20000));
    // A zero exit code would mean that the ping was answered, so that the other user had got
    // through to the server.
    EXPECT_NE(other.exitCode(), 0) << other.readAllStandardOutput().toStdString();
}

TEST(RemoteHost, AGoneOrStuckServerFailsWithinTheTimeout) {
    testsupport::coreApplication();
    struct Case {
        int signal;  // SIGKILL: the host has gone; SIGSTOP: it does not answer
        const char* expected;
    };
    // A killed server loses its connection and is reported as gone. A stopped one keeps its
    // connection open but never replies, so only the 700 ms timeout can end that call, and the
    // message names it.
    for (const Case c : {Case{SIGKILL, "no longer available"}, Case{SIGSTOP, "within 700 ms"}}) {
        PeerProcess server("server", "Quillex.Doomed");
        // The short timeout starts once the server has answered: a slow start on a loaded
        // machine is not what this measures.
        remote::setCallTimeout(10s);
        const Ref root(getActiveObject("Quillex.Doomed"));
        EXPECT_EQ(root.get("Value"), Variant(std::int32_t{42}));
        remote::setCallTimeout(700ms);
        server.signal(c.signal);
        // Waits until the process has really ended, so that the call below meets a vanished server
        // and not one still on its way out.
        if (c.signal == SIGKILL) server.kill();
        QElapsedTimer took;
        took.start();
        try {
            root.get("Value");
            ADD_FAILURE() << "a call to a dead host succeeded";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), Error::kNotRunning);
            EXPECT_NE(e.description().find(c.expected), std::string::npos) << e.description();
            // The message must name the server as the caller wrote it, so that the user can tell
            // which application failed.
            EXPECT_NE(e.description().find("Quillex.Doomed"), std::string::npos);
        }
        // Generous compared with 700 ms, to allow for a busy machine, yet short of the 10 s used
        // elsewhere.
        EXPECT_LT(took.elapsed(), 5000);
    }
    // Later tests in this process rely on the longer timeout.
    remote::setCallTimeout(10s);
}

TEST(RemoteHost, AttachingFailsClearlyWhenNothingRuns) {
    testsupport::coreApplication();
    try {
        getActiveObject("Quillex.Application");
        ADD_FAILURE() << "attached to nothing";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), Error::kNotRunning);
        EXPECT_NE(e.description().find("\"Quillex.Application\""), std::string::npos);
    }
    // The names have a single part, an empty part, a leading digit and a space. They must be
    // refused as invalid calls, which tells a misspelt name from an application that is not
    // running.
    for (const char* bad : {"Quillex", "Quillex..App", "1Quillex.App", "Quillex.App lication"}) {
        try {
            getActiveObject(bad);
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), Error::kInvalidCall) << bad;
        }
    }
}

TEST(RemoteHost, AnObjectRegisteredHereIsAttachedDirectly) {
    testsupport::coreApplication();
    auto counter = std::make_shared<Callback>();
    registerActiveObject("Quillex.Local", counter);
    // Equality with the original pointer shows that no proxy stands between the caller and an
    // object of its own process.
    EXPECT_EQ(getActiveObject("Quillex.Local"), ObjectRef(counter));
    // A name can be taken only once, even when the same object is registered again; after
    // revoking, it can no longer be attached to.
    EXPECT_THROW(registerActiveObject("Quillex.Local", counter), Error);
    revokeActiveObject("Quillex.Local");
    EXPECT_THROW(getActiveObject("Quillex.Local"), Error);
}

// Raw messages as a hostile peer would send them, on a connection of its own.
class Hostile : public Remote {
  protected:
    void SetUp() override {
        // A named connection of its own is a separate peer to the server, so what it is given and
        // what it releases is not mixed up with the session connection used elsewhere.
        bus_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("hostile")));
    }
    void TearDown() override {
        // The object must go before the disconnect, as Qt keeps a connection open while any
        // QDBusConnection still refers to it.
        bus_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("hostile"));
    }
    QDBusMessage send(const QString& path, const QString& member, const QList<QVariant>& args,
                      const QString& interface = QString::fromLatin1(remote::kObjectInterface)) {
        QDBusMessage m =
            QDBusMessage::createMethodCall(QString::fromLatin1(kName), path, interface, member);
        m.setArguments(args);
        return bus_->call(m, QDBus::Block, kNoTimeout);
    }
    // Bypasses the client library and its own checks: the member name and the argument array go
    // straight into a message, so values that the library would refuse before sending do reach the
    // server.
    QDBusMessage call(const QString& path, const QString& member, const remote::DBusValue& args) {
        return send(path, QStringLiteral("Call"), {member, remote::toQVariant(args)});
    }
    // Wraps each value in a variant, which is the form the server expects for arguments. The
    // element signature is set separately because an empty list has no element to take it from.
    static remote::DBusValue list(std::vector<remote::DBusValue> values) {
        remote::DBusValue a;
        a.type = 'a';
        a.signature = "v";
        for (auto& v : values) a.items.push_back(remote::DBusValue::variant(std::move(v)));
        return a;
    }
    static QString rootPath() { return QStringLiteral("/Quillex/RemoteTest"); }
    // The calls wait as long as the server takes (decoding an oversized call is real work, slow
    // under the sanitizers on a busy machine); the test's own time limit catches one that never
    // answers.
    static constexpr int kNoTimeout = std::numeric_limits<int>::max();
    std::unique_ptr<QDBusConnection> bus_;
};

TEST_F(Hostile, BadCallsAreAnsweredWithErrorRepliesAndTheServerLivesOn) {
    remote::DBusValue deep = remote::DBusValue::ofInteger('i', 1);
    // Ten wrappings plus the argument list itself give eleven nested arrays, more than the eight
    // allowed by default.
    for (int i = 0; i < 10; ++i) deep = list({deep});
    // Past the text a message may hold; the count of values is bounded the same way.
    remote::DBusValue huge;
    huge.type = 's';
    // The limit is 8,388,608 code units, and this text has exactly one more.
    huge.text.assign((8u << 20) + 1, u'x');
    struct Case {
        const char* what;
        std::function<QDBusMessage()> send;
        QString errorName;
        std::string text;
    };
    // Each case names both the D-Bus error and a piece of its text. Paths where no object lives
    // give the standard UnknownObject error, while calls that reach an object give the automation
    // errors.
    const Case cases[] = {
        {"oversized text", [&] { return call(rootPath(), "Echo", list({huge})); },
         "org.quillex.Automation1.Error.AutomationError", "exceeds the limit"},
        {"deep nesting", [&] { return call(rootPath(), "Echo", list({deep})); },
         "org.quillex.Automation1.Error.AutomationError", "array nesting"},
        {"wrong D-Bus type",
         [&] {
             // Sends a bare integer where the array of arguments belongs; the error has to name
             // the expected type.
             return send(rootPath(), QStringLiteral("Call"), {QStringLiteral("Echo"), 5});
         },
         "org.quillex.Automation1.Error.TypeMismatch", "(av)"},
        {"marker byte",
         [&] { return call(rootPath(), "Echo", list({remote::DBusValue::ofInteger('y', 7)})); },
         "org.quillex.Automation1.Error.TypeMismatch", "a byte stands for"},
        {"integer too wide",
         [&] {
             // A 64-bit integer is an accepted type, but 2 to the power of 40 is beyond the 32-bit
             // range, so the value and not its type is refused.
             return call(rootPath(), "Echo", list({remote::DBusValue::ofInteger('x', 1LL << 40)}));
         },
         "org.quillex.Automation1.Error.Overflow", "does not fit in 32 bits"},
        {"unknown member", [&] { return call(rootPath(), "NoSuch", list({})); },
         "org.quillex.Automation1.Error.MemberNotFound", "Root.NoSuch"},
        {"unknown path", [&] { return call(QStringLiteral("/Quillex/Other"), "Echo", list({})); },
         "org.freedesktop.DBus.Error.UnknownObject", "/Quillex/Other"},
        {"held object never given out",
         [&] {
             return call(QStringLiteral("/org/quillex/Automation1/Held/1/999999"), "Echo",
                         list({}));
         },
         "org.freedesktop.DBus.Error.UnknownObject", "No object"},
    };
    for (const Case& c : cases) {
        const QDBusMessage r = c.send();
        ASSERT_EQ(r.type(), QDBusMessage::ErrorMessage) << c.what;
        EXPECT_EQ(r.errorName(), c.errorName) << c.what << ": " << r.errorMessage().toStdString();
        EXPECT_NE(r.errorMessage().toStdString().find(c.text), std::string::npos)
            << c.what << ": " << r.errorMessage().toStdString();
    }
    // The server is the same process that has just refused every call above, so a normal answer
    // shows that none of them brought it down or left it stuck.
    EXPECT_EQ(root().call("Echo", u"still here"), Variant(u"still here"));
}

TEST_F(Hostile, AReleasedObjectsPathErrorsForEveryConnection) {
    // Makes the object by a raw call, so its path can be read from the reply and no proxy in this
    // process releases it behind the test's back.
    const QDBusMessage made = call(rootPath(), "Make", list({[] {
                                       remote::DBusValue s;
                                       s.type = 's';
                                       s.text = u"short-lived";
                                       return s;
                                   }()}));
    ASSERT_EQ(made.type(), QDBusMessage::ReplyMessage) << made.errorMessage().toStdString();
    // The reply holds a variant, and the object path lies inside it, so it is unwrapped twice
    // before its text can be read.
    const QString path =
        made.arguments().value(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
    ASSERT_TRUE(path.startsWith(QLatin1String(remote::kHeldPrefix))) << path.toStdString();
    // Another connection of the same user may use the path while it is held.
    QDBusMessage name = QDBusMessage::createMethodCall(
        QString::fromLatin1(kName), path, QString::fromLatin1(remote::kObjectInterface),
        QStringLiteral("Get"));
    name << QStringLiteral("Name") << remote::toQVariant(list({}));
    // sessionBus() is a different connection from the one that made the object.
    const QDBusMessage other = QDBusConnection::sessionBus().call(name, QDBus::Block, kNoTimeout);
    ASSERT_EQ(other.type(), QDBusMessage::ReplyMessage) << other.errorMessage().toStdString();
    EXPECT_EQ(other.arguments().value(0).value<QDBusVariant>().variant().toString(),
              QStringLiteral("short-lived"));
    EXPECT_EQ(send(path, QStringLiteral("Release"), {}).type(), QDBusMessage::ReplyMessage);
    // A released path gives ObjectNotSet with its own text, unlike a path that was never given
    // out, which gives UnknownObject.
    const QDBusMessage after = call(path, "Name", list({}));
    EXPECT_EQ(after.errorName(), QStringLiteral("org.quillex.Automation1.Error.ObjectNotSet"));
    EXPECT_NE(after.errorMessage().toStdString().find("was released"), std::string::npos)
        << after.errorMessage().toStdString();
}

// A caller of another user reaches the server only on a bus that lets every user in; the
// server itself must then refuse it.
TEST(RemoteSecurity, CallersOfAnotherUserAreRefused) {
    testsupport::coreApplication();
    if (::getuid() != 0) GTEST_SKIP() << "running a caller as another user needs root";
    for (const char* tool : {"/usr/bin/dbus-daemon", "/usr/bin/setpriv", "/usr/bin/dbus-send"})
        if (!QFile::exists(QString::fromLatin1(tool))) GTEST_SKIP() << tool << " is missing";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A temporary folder is open to its owner only. Others must be able to enter it, or they would
    // fail at the bus's socket and never get as far as the server.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::ExeOther);
    const QString address = QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("bus"));
    QFile config(dir.filePath(QStringLiteral("bus.conf")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(("<busconfig><type>session</type><listen>" + address.toStdString() +
                  "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                  "<allow user=\"*\"/><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                  "</policy></busconfig>")
                     .c_str());
    config.close();
    QProcess daemon;
    // Without forking the daemon stays this test's direct child and can be killed at the end. The
    // printed address is the sign that it is up.
    daemon.start(QStringLiteral("/usr/bin/dbus-daemon"),
                 {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                  QStringLiteral("--config-file=") + config.fileName()});
    ASSERT_TRUE(daemon.waitForReadyRead(10000));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the server process is pointed at this bus; the test's own environment and session
    // connection stay as they were.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    {
        // The inner block ends the server before the daemon is stopped, so it does not lose its
        // bus while still running.
        PeerProcess server("server", "Quillex.Guarded", env);
        struct Case {
            QStringList call;
        };
        // These use the standard D-Bus interfaces instead of calling a member, so the refusal has
        // to cover reading properties and introspection too.
        const Case cases[] = {
            {{QStringLiteral("org.freedesktop.DBus.Properties.Get"),
              QStringLiteral("string:org.quillex.Automation1.Object"),
              QStringLiteral("string:TypeName")}},
            {{QStringLiteral("org.freedesktop.DBus.Introspectable.Introspect")}},
        };
        for (const Case& c : cases) {
            QProcess caller;
            caller.start(
                QStringLiteral("/usr/bin/setpriv"),
                QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                            QStringLiteral("--clear-groups"), QStringLiteral("/usr/bin/dbus-send"),
                            QStringLiteral("--bus=") + address, QStringLiteral("--print-reply"),
                            QStringLiteral("--dest=Quillex.Guarded"),
                            QStringLiteral("/Quillex/Guarded")} +
                    c.call);
            ASSERT_TRUE(caller.waitForFinished(20000));
            const std::string err = caller.readAllStandardError().toStdString();
            EXPECT_NE(caller.exitCode(), 0) << c.call.join(' ').toStdString();
            // The error's name matters as much as the failure: a refusal by the bus itself, or a
            // server that could not be found, would also give a nonzero exit code, but not this
            // name.
            EXPECT_NE(err.find("org.quillex.Automation1.Error.PermissionDenied"), std::string::npos)
                << err;
            EXPECT_NE(err.find("another user"), std::string::npos) << err;
        }
    }
    daemon.kill();
    daemon.waitForFinished(5000);
}

}  // namespace
