/*
 * Tests class registration from both sides: through the qxregsvr program, run as a separate
 * process on a real test plugin, and through the classes functions called directly. Each test
 * first creates a TempRegistry, which both sides then work on, so it must come before any
 * registration or lookup. The tests follow a class from registration through lookup by ProgID or
 * class ID to creation and removal, and check precedence, concurrent writers and the wording of
 * failures.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "automation/classregistry.h"
#include "automation/error.h"
#include "automation/ref.h"
#include "tempregistry.h"
#include "testsupport/files.h"

using automation::ClassRegistration;
using automation::Error;
using ::testing::HasSubstr;

namespace classes = automation::classes;

namespace {

using testsupport::writeFile;

constexpr const char* kTallyId = "{6A0B3C1E-2D4F-4A5B-9C8D-7E6F5A4B3C2D}";

// Runs qxregsvr with the test's registry; returns its exit status and what it printed.
int qxregsvr(const std::string& arguments, std::string* output = nullptr) {
    // The shell splits the arguments, so one string can hold several, and a path with blanks would
    // need quoting. Standard error is merged in so that tests can check error messages as well.
    const std::string command = std::string(QX_REGSVR) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) text += buf;
    // The output has been read to its end by now, so the program cannot be stuck on a full pipe
    // when pclose waits for it.
    const int status = ::pclose(pipe);
    if (output) *output = text;
    // -1 also stands for a program ended by a signal, which keeps a crash apart from the exit
    // statuses the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Fills in what a valid registration needs; tests pass a bad argument to see it refused. The
// library path need not exist for the class to be registered.
ClassRegistration registration(std::string progId, std::string classId, std::string library) {
    ClassRegistration r;
    r.progId = std::move(progId);
    r.classId = std::move(classId);
    r.library = std::move(library);
    r.threading = "Apartment";
    return r;
}

TEST(ClassRegistry, RegistersAndCreatesThroughThePlugin) {
    TempRegistry reg;
    std::string out;
    ASSERT_EQ(qxregsvr(QX_TEST_PLUGIN, &out), 0) << out;
    EXPECT_THAT(out, HasSubstr(reg.user().string()));

    // Looked up in lower case though registered as QxTest.Tally, since ProgIDs match in any case;
    // the class ID lookup below does the same.
    const auto found = classes::find("qxtest.tally");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->classId, kTallyId);
    EXPECT_EQ(found->className, "Tally");
    // The registry holds the canonical path, so the class can still be found from another working
    // directory.
    EXPECT_EQ(found->library, std::filesystem::canonical(QX_TEST_PLUGIN).string());
    EXPECT_EQ(found->threading, "Apartment");
    EXPECT_EQ(found->typeLibrary, "QxTest");
    EXPECT_EQ(found->typeLibraryVersion, "1.0");
    EXPECT_EQ(found->locale, 0x409);
    EXPECT_EQ(found->description, "Test tally");
    EXPECT_EQ(classes::find("{6a0b3c1e-2d4f-4a5b-9c8d-7e6f5a4b3c2d}")->progId, "QxTest.Tally");
    // The plugin brings two classes: this one and QxTest.Broken, which later tests use.
    EXPECT_EQ(classes::list().size(), 2u);

    automation::Ref byName(automation::createObject("QxTest.Tally"));
    automation::Ref byId(automation::createObject("{6a0b3c1e-2d4f-4a5b-9c8d-7e6f5a4b3c2d}"));
    EXPECT_EQ(byName.call("Bump").toI4(), 1);
    // The second call uses another case and still reaches the same method on the same object, so
    // the count goes on to 2.
    EXPECT_EQ(byName.call("bump").toI4(), 2);
    EXPECT_EQ(byId.get("Count").toI4(), 0);  // separate instances

    ASSERT_EQ(qxregsvr(std::string("-l"), &out), 0);
    EXPECT_THAT(out, HasSubstr("QxTest.Tally {6A0B3C1E-2D4F-4A5B-9C8D-7E6F5A4B3C2D}"));

    ASSERT_EQ(qxregsvr(std::string("-u ") + QX_TEST_PLUGIN, &out), 0) << out;
    EXPECT_FALSE(classes::find("QxTest.Tally"));
    // Unregistering the library takes both of its classes away, not just the one looked up.
    EXPECT_TRUE(classes::list().empty());
}

TEST(ClassRegistry, SystemRegistrationIsTheFallback) {
    TempRegistry reg;
    std::string out;
    ASSERT_EQ(qxregsvr(std::string("--system ") + QX_TEST_PLUGIN, &out), 0) << out;
    // The system registration must not touch the user's file, or the fallback below would not
    // really be tested.
    EXPECT_FALSE(std::filesystem::exists(reg.user()));
    EXPECT_EQ(classes::find("QxTest.Tally")->classId, kTallyId);

    // A user registration of the same ProgID wins over the system's.
    classes::add(registration("QxTest.Tally", "{11111111-2222-3333-4444-555555555555}", "/x.so"));
    EXPECT_EQ(classes::find("QxTest.Tally")->library, "/x.so");
    // Removes the user's entry alone; the system's entry, hidden until now, shows through again.
    classes::remove("QxTest.Tally");
    EXPECT_EQ(classes::find("QxTest.Tally")->classId, kTallyId);
}

TEST(ClassRegistry, ReRegisteringAProgIdReplacesItsOldClass) {
    TempRegistry reg;
    classes::add(registration("A.One", "{11111111-2222-3333-4444-555555555555}", "/a.so"));
    classes::add(registration("A.One", "{21111111-2222-3333-4444-555555555555}", "/b.so"));
    // The second class takes the first one's place. Without the cleanup the old class ID would
    // stay behind as an entry that its ProgID no longer leads to.
    ASSERT_EQ(classes::list().size(), 1u);
    EXPECT_EQ(classes::find("A.One")->library, "/b.so");
    EXPECT_FALSE(classes::find("{11111111-2222-3333-4444-555555555555}"));
}

TEST(ClassRegistry, UnregisteringLeavesAProgIdTakenOverByAnotherClass) {
    TempRegistry reg;
    ASSERT_EQ(qxregsvr(QX_TEST_PLUGIN), 0);
    classes::add(registration("QxTest.Tally", "{31111111-2222-3333-4444-555555555555}", "/c.so"));
    // The plugin's ProgID now belongs to another class ID, so unregistering must compare class IDs
    // and not delete by name alone.
    ASSERT_EQ(qxregsvr(std::string("-u ") + QX_TEST_PLUGIN), 0);
    ASSERT_TRUE(classes::find("QxTest.Tally"));
    EXPECT_EQ(classes::find("QxTest.Tally")->library, "/c.so");
    // Shows that the unregistration did its work, so the surviving entry above is not just the
    // result of a call that did nothing.
    EXPECT_FALSE(classes::find("QxTest.Broken"));
}

// Each registration is a read-modify-write of the user's file; the lock keeps two processes
// registering at once from losing each other's classes.
TEST(ClassRegistry, ConcurrentRegistrationFromTwoProcessesLosesNothing) {
    TempRegistry reg;
    constexpr int kClasses = 25;
    auto classId = [](int process, int i) {
        // 38 characters and the terminating null fit. classId(1, 7) is
        // {00000001-0000-0000-0000-000000000007}, so no two registrations share an ID.
        char id[40];
        std::snprintf(id, sizeof id, "{%08X-0000-0000-0000-%012d}", process, i);
        return std::string(id);
    };
    pid_t children[2];
    for (int p = 0; p < 2; ++p) {
        children[p] = ::fork();
        ASSERT_GE(children[p], 0);
        // The child must end inside this block. Leaving it would fork again or run the remaining
        // tests a second time, and _exit also skips the destructors of objects shared with the
        // parent, such as reg.
        if (children[p] == 0) {
            int status = 0;
            try {
                for (int i = 0; i < kClasses; ++i)
                    classes::add(registration("P" + std::to_string(p) + ".C" + std::to_string(i),
                                              classId(p, i), "/lib" + std::to_string(p) + ".so"));
            } catch (...) {
                // The exit status is how the child reports a failure, as a test assertion made
                // there would not reach the parent's results.
                status = 1;
            }
            ::_exit(status);
        }
    }
    // Both children must have finished before the registry is read, or the counts below could be
    // taken halfway.
    for (pid_t child : children) {
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // 25 classes from each of two processes make 50; a lost update would show as a smaller number.
    EXPECT_EQ(classes::list().size(), 2u * kClasses);
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < kClasses; ++i) {
            const auto found = classes::find("P" + std::to_string(p) + ".C" + std::to_string(i));
            ASSERT_TRUE(found) << p << " " << i;
            EXPECT_EQ(found->classId, classId(p, i));
        }
    // No temporary file may be left beside the user's registry once both writers are done.
    EXPECT_FALSE(std::filesystem::exists(reg.user().string() + ".tmp"));
}

TEST(ClassRegistry, RejectsMalformedRegistrations) {
    TempRegistry reg;
    // In order: a class ID without braces, one with a digit that is not hexadecimal, a ProgID
    // containing the separator of key paths, an empty ProgID and an empty library.
    EXPECT_THROW(classes::add(registration("A.B", "11111111-2222-3333-4444-555555555555", "/a")),
                 Error);
    EXPECT_THROW(classes::add(registration("A.B", "{1111111G-2222-3333-4444-555555555555}", "/a")),
                 Error);
    EXPECT_THROW(classes::add(registration("A\\B", "{11111111-2222-3333-4444-555555555555}", "/a")),
                 Error);
    EXPECT_THROW(classes::add(registration("", "{11111111-2222-3333-4444-555555555555}", "/a")),
                 Error);
    EXPECT_THROW(classes::add(registration("A.B", "{11111111-2222-3333-4444-555555555555}", "")),
                 Error);
    // A refused registration must leave nothing behind, not even a part of its keys.
    EXPECT_TRUE(classes::list().empty());
}

TEST(ClassRegistry, CreateObjectErrorsNameTheClassAndLibrary) {
    TempRegistry reg;
    const std::string garbage = (reg.dir() / "libgarbage.so").string();
    // A file that exists but has no ELF header, so that the failure comes from the loader and not
    // from the check for a missing file.
    writeFile(garbage, std::string(4096, 'x'));
    const std::string plugin = std::filesystem::canonical(QX_TEST_PLUGIN).string();
    // Registers the plugin itself so that QxTest.Broken resolves; the T. entries below each break
    // a different step on the way to an object.
    ASSERT_EQ(qxregsvr(QX_TEST_PLUGIN), 0);
    classes::add(registration("T.Missing", "{A0000000-0000-0000-0000-000000000001}",
                              "/nonexistent/libmissing.so"));
    classes::add(registration("T.Garbage", "{A0000000-0000-0000-0000-000000000002}", garbage));
    classes::add(
        registration("T.NoEntry", "{A0000000-0000-0000-0000-000000000003}", QX_AUTOMATION_LIBRARY));
    // A library that loads and has the entry point, but does not know this class ID.
    classes::add(registration("T.Unknown", "{A0000000-0000-0000-0000-000000000004}", plugin));

    // Loading a class's library ahead of its creation fails as the creation would, or, where
    // the library loads, leaves the creation to fail as before.
    struct Case {
        const char* id;
        // Whether loadClassLibrary is expected to succeed. The first four cases fail there
        // already; in the last three the library loads and the failure waits for createObject.
        bool libraryLoads;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"T.Nothing", false, {"Class not registered", "T.Nothing"}},
        {"{A0000000-0000-0000-0000-0000000000FF}", false, {"Class not registered"}},
        {"T.Missing", false, {"T.Missing", "/nonexistent/libmissing.so", "is missing"}},
        {"T.Garbage", false, {"T.Garbage", garbage, "cannot be loaded", "invalid ELF header"}},
        {"T.NoEntry",
         true,
         {"T.NoEntry", QX_AUTOMATION_LIBRARY, "no entry point DllGetClassObject"}},
        {"T.Unknown", true, {"T.Unknown", plugin, "gave no class object", "0x80040111"}},
        {"QxTest.Broken", true, {"QxTest.Broken", plugin, "the test class refuses"}},
    };
    // Shared by both attempts, so loading early must give the same error number and name the same
    // class and library as creating does.
    const auto expectFailure = [](const Error& e, const Case& c) {
        EXPECT_EQ(e.number(), Error::kCannotCreateObject);
        for (const auto& part : c.parts) EXPECT_THAT(e.description(), HasSubstr(part));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        try {
            automation::loadClassLibrary(c.id);
            // Reached when loading raised nothing, which is right just for the cases whose library
            // loads.
            EXPECT_TRUE(c.libraryLoads);
        } catch (const Error& e) {
            EXPECT_FALSE(c.libraryLoads);
            expectFailure(e, c);
        }
        try {
            automation::createObject(c.id);
            // Reached when an object was created after all. It records a failure without throwing,
            // so the loop goes on to the next case.
            ADD_FAILURE() << "created";
        } catch (const Error& e) {
            expectFailure(e, c);
        }
    }
}

TEST(ClassRegistry, QxregsvrFailsClearly) {
    TempRegistry reg;
    const std::string garbage = (reg.dir() / "libgarbage.so").string();
    writeFile(garbage, std::string(4096, 'x'));
    struct Case {
        std::string arguments;
        int status;
        std::string message;
    };
    // Status 2 is for a command line that is not understood, 1 for a library that cannot be used.
    const Case cases[] = {
        {"", 2, "Usage: qxregsvr"},
        {"-x", 2, "Unknown option 'x'"},
        {"-l extra.so", 2, "Usage: qxregsvr"},
        {"/nonexistent/lib.so", 1, "cannot find the library \"/nonexistent/lib.so\""},
        {garbage, 1, "cannot load \"" + garbage + "\""},
        {QX_AUTOMATION_LIBRARY, 1, "no entry point DllRegisterServer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::string out;
        EXPECT_EQ(qxregsvr(c.arguments, &out), c.status);
        EXPECT_THAT(out, HasSubstr(c.message));
    }
    // A damaged registry fails the registration with the file and line.
    writeFile(reg.user(), "[A]\nbroken\n");
    std::string out;
    EXPECT_EQ(qxregsvr(QX_TEST_PLUGIN, &out), 1);
    EXPECT_THAT(out, HasSubstr("DllRegisterServer"));
    EXPECT_THAT(out, HasSubstr(reg.user().string() + ":2: expected"));
}

}  // namespace
