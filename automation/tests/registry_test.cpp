/*
 * Checks the registry store from both ends: values written through write, read, subkeys and
 * removeKey, and root files whose text is laid down by hand and then parsed by a read. Each test
 * works on a TempRegistry of its own, whose user() and system() paths are the files behind the
 * CurrentUser and LocalMachine roots, so files can be planted before a call and inspected after
 * it. The rest covers where the root files are looked for, which paths and values are refused, and
 * that a refused operation leaves the disk as it was.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "automation/error.h"
#include "automation/registry.h"
#include "registry_file.h"
#include "tempregistry.h"
#include "testsupport/files.h"

using automation::Error;
using namespace automation::registry;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

namespace {

using testsupport::readFile;
using testsupport::writeFile;

TEST(RegistryStore, RoundTripsTextAndNumbersInAnyCase) {
    TempRegistry reg;
    // Holds the characters that can't stand raw between quotes on one line (quote, backslash,
    // newline, byte 0x01) beside UTF-8 text, so equality after reading shows that the writer's
    // escapes and the reader's agree.
    const std::string odd = "tab\there \"quoted\" back\\slash\nnew line \x01 caf\xC3\xA9";
    write(Root::CurrentUser, "Software\\Quillex\\Draftbench", "Title", Value::text(odd));
    // The largest 32-bit number fills all eight digits a dword may have, and the path in other
    // case must land in the key made above, not in a second one.
    write(Root::CurrentUser, "software\\QUILLEX\\draftbench", "Count", Value::number(0xFFFFFFFFu));
    // An empty value name is the key's default value, which the file spells as @ without quotes.
    write(Root::CurrentUser, "Software\\Quillex\\Draftbench", "", Value::text("default"));
    write(Root::CurrentUser, "Software\\Quillex\\Empty", "Gone", Value::text("x"));
    // Same value name in another case: it replaces the text, and the type changes with it.
    write(Root::CurrentUser, "Software\\Quillex\\Empty", "gone", Value::number(7));

    EXPECT_EQ(read(Root::CurrentUser, "SOFTWARE\\quillex\\DRAFTBENCH", "title"), Value::text(odd));
    EXPECT_EQ(read(Root::CurrentUser, "Software\\Quillex\\Draftbench", "Count"),
              Value::number(0xFFFFFFFFu));
    EXPECT_EQ(read(Root::CurrentUser, "Software\\Quillex\\Draftbench", ""), Value::text("default"));
    EXPECT_EQ(read(Root::CurrentUser, "Software\\Quillex\\Empty", "GONE"), Value::number(7));
    EXPECT_EQ(read(Root::CurrentUser, "Software\\Quillex\\Draftbench", "Missing"), std::nullopt);
    EXPECT_EQ(read(Root::CurrentUser, "Software\\Nowhere", "Title"), std::nullopt);
    // The path is given in lower case, but the names come back as they were first written.
    EXPECT_THAT(subkeys(Root::CurrentUser, "software\\quillex"),
                ElementsAre("Draftbench", "Empty"));
    // Nothing was written to this key itself; it exists because keys below it do.
    EXPECT_TRUE(keyExists(Root::CurrentUser, "Software\\Quillex"));
    // The file is text a person can read.
    EXPECT_THAT(
        readFile(reg.user()),
        HasSubstr("[Software\\Quillex\\Draftbench]\n@=\"default\"\n\"Count\"=dword:ffffffff"));

    removeKey(Root::CurrentUser, "SOFTWARE\\Quillex\\Draftbench");
    EXPECT_FALSE(keyExists(Root::CurrentUser, "Software\\Quillex\\Draftbench"));
    EXPECT_TRUE(keyExists(Root::CurrentUser, "Software\\Quillex\\Empty"));
    removeKey(Root::CurrentUser, "Software\\Not\\There");  // nothing to do
    // Only the user root was written to, so no system file may have been created.
    EXPECT_FALSE(std::filesystem::exists(reg.system()));
}

TEST(RegistryStore, ClassesRootReadsUserThenSystemAndWritesUser) {
    TempRegistry reg;
    write(Root::LocalMachine, "Software\\Classes\\A.B", "", Value::text("system"));
    write(Root::LocalMachine, "Software\\Classes\\C.D", "", Value::text("system only"));
    write(Root::ClassesRoot, "A.B", "", Value::text("user"));
    EXPECT_EQ(read(Root::ClassesRoot, "a.b", ""), Value::text("user"));
    EXPECT_EQ(read(Root::ClassesRoot, "C.D", ""), Value::text("system only"));
    EXPECT_EQ(read(Root::CurrentUser, "Software\\Classes\\A.B", ""), Value::text("user"));
    // A.B is in both files at this point and must be listed once.
    EXPECT_THAT(subkeys(Root::ClassesRoot, ""), UnorderedElementsAre("A.B", "C.D"));
    // Removal touches the user's copy only, so the system value that it covered shows again.
    removeKey(Root::ClassesRoot, "A.B");
    EXPECT_EQ(read(Root::ClassesRoot, "A.B", ""), Value::text("system"));
}

TEST(RegistryStore, LocationsFollowTheEnvironment) {
    TempRegistry reg;
    EXPECT_EQ(rootFile(Root::CurrentUser), reg.user().string());
    EXPECT_EQ(rootFile(Root::LocalMachine), reg.system().string());
    ::unsetenv("QX_REGISTRY_USER");
    ::unsetenv("QX_REGISTRY_SYSTEM");
    // With both variables unset, the user file is looked for below the config folder and the
    // system file where the build tree keeps it.
    const std::string config = (reg.dir() / "config").string();
    EXPECT_EQ(rootFile(Root::CurrentUser), config + "/quillex/registry/user.reg");
    EXPECT_EQ(rootFile(Root::LocalMachine), std::string(QX_BUILD_REGISTRY) + "/system.reg");
    // Writing creates the folders.
    write(Root::CurrentUser, "K", "V", Value::number(1));
    EXPECT_TRUE(std::filesystem::exists(config + "/quillex/registry/user.reg"));
}

// A build tree reads the registry its marker names; an installation the administrator's layer
// in etc and then its own, read-only one, and nothing outside its prefix and /etc.
TEST(RegistryStore, SystemFilesOfABuildTreeAndOfAnInstallation) {
    TempRegistry reg;
    const std::filesystem::path build = reg.dir() / "build";
    std::filesystem::create_directories(build / "lib");
    // The marker's path is relative to the folder holding it: lib/../registry/system.reg comes out
    // as build/registry/system.reg, without the trailing newline.
    writeFile(build / "lib" / detail::kBuildRegistryMarker, "../registry/system.reg\n");
    EXPECT_THAT(detail::systemFiles(build / "lib"),
                ElementsAre((build / "registry/system.reg").string()));

    // The prefix is what remains once the library folder is taken off the end. None of the
    // expected files is created here, so the list is made without regard to whether they exist.
    const std::string prefix = (reg.dir() / "opt").string();
    const std::string libdir = "/" + std::string(QX_INSTALL_LIBDIR);
    EXPECT_THAT(detail::systemFiles(prefix + libdir),
                ElementsAre(prefix + "/etc/quillex/system.reg",
                            prefix + "/share/quillex/registry/system.reg"));
    // The /usr prefix is the exception: its administrator's layer is /etc, not /usr/etc.
    EXPECT_THAT(detail::systemFiles("/usr" + libdir),
                ElementsAre("/etc/quillex/system.reg", "/usr/share/quillex/registry/system.reg"));
}

TEST(RegistryStore, RejectsBadPathsAndOversizedValues) {
    TempRegistry reg;
    // Gives 41 names, above the limit of 32; the 300-character name below likewise exceeds 255.
    std::string deep = "K";
    for (int i = 0; i < 40; ++i) deep += "\\K";
    for (const std::string& path : {std::string("A\\\\B"), std::string("\\A"), std::string("A\\"),
                                    deep, std::string(300, 'k'), std::string("A\nB")}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(write(Root::CurrentUser, path, "V", Value::number(1)), Error);
    }
    // One byte over the limit, so the check can't be off by one upwards.
    EXPECT_THROW(
        write(Root::CurrentUser, "A", "V", Value::text(std::string(kMaxTextLength + 1, 'x'))),
        Error);
    // Refusal comes before anything reaches the disk, so not even an empty file is left.
    EXPECT_FALSE(std::filesystem::exists(reg.user()));
}

// One damaged text with the 1-based line the error must name and a fragment of what it says was
// expected there.
struct DamagedCase {
    const char* name;
    std::string text;
    int line;
    const char* expected;
};

TEST(RegistryStore, DamagedFileNamesFileLineAndWhatWasExpected) {
    const DamagedCase cases[] = {
        {"value before key", "# c\n\"A\"=\"x\"\n", 2, "a key line [path] before the first value"},
        {"unclosed key", "[Software\n", 1, "a key line ending in \"]\""},
        {"empty key name", "[A\\\\B]\n", 1, "a key name between backslashes"},
        {"no equals", "[A]\n\n\"V\" \"x\"\n", 3, "\"=\" after the value name"},
        {"unclosed text", "[A]\n@=\"abc\n", 2, "a closing quote"},
        {"bad escape", "[A]\n@=\"a\\qb\"\n", 2, "escapes"},
        {"bad hex escape", "[A]\n@=\"a\\x4\"\n", 2, "two hexadecimal digits"},
        {"raw control", "[A]\n@=\"a\x01\"\n", 2, "control characters"},
        {"trailing junk", "[A]\n@=\"a\" b\n", 2, "the end of the line"},
        {"bad dword", "[A]\n@=dword:12345678\n\"N\"=dword:xyz\n", 3, "hexadecimal digits"},
        {"long dword", "[A]\n@=dword:123456789\n", 2, "one to eight"},
        {"unknown type", "[A]\n@=hex:00\n", 2, "a quoted text or dword"},
        {"stray line", "[A]\nhello\n", 2, "a key line [path], a value line"},
        {"long line", "[A]\n@=\"" + std::string(70000, 'x') + "\"\n", 2, "lines of at most"},
        {"too deep",
         [] {
             std::string s = "[K";
             for (int i = 0; i < 40; ++i) s += "\\K";
             return s + "]\n";
         }(),
         1, "nested at most"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempRegistry reg;
        writeFile(reg.user(), c.text);
        try {
            // The key asked for need not be in the text: the whole file is parsed first, so damage
            // anywhere fails the read.
            read(Root::CurrentUser, "A", "");
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_THAT(e.description(), HasSubstr(reg.user().string() + ":" +
                                                   std::to_string(c.line) + ": expected"));
            EXPECT_THAT(e.description(), HasSubstr(c.expected));
        }
        // A damaged file is never overwritten by a write.
        EXPECT_THROW(write(Root::CurrentUser, "A", "V", Value::number(1)), Error);
        EXPECT_EQ(readFile(reg.user()), c.text);
    }
}

TEST(RegistryStore, AcceptsHandEditedForms) {
    TempRegistry reg;
    // Mixes line endings, indentation, spaces around the equals sign and an upper-case hex digit.
    // The key A\B appears twice, and its sections must merge.
    writeFile(reg.user(),
              "; comment\r\n  [A\\B]  \r\n\t\"N\" = dword:1F\r\n@= \"caf\xC3\xA9\"\n"
              "[a]\n[A\\B]\n\"n\"=dword:2\n");
    // The later "n" wins over the earlier "N", which was 0x1F, or 31.
    EXPECT_EQ(read(Root::CurrentUser, "A\\B", "N"), Value::number(2));
    // Set only in the first section, so reopening the key must not clear it.
    EXPECT_EQ(read(Root::CurrentUser, "A\\B", ""), Value::text("caf\xC3\xA9"));
    EXPECT_THAT(subkeys(Root::CurrentUser, "A"), ElementsAre("B"));
}

TEST(RegistryStore, NonRegularFilesAreErrorsNotHangs) {
    TempRegistry reg;
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here;
    // a plain open would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(reg.user().c_str(), 0600), 0);
    EXPECT_THROW(read(Root::CurrentUser, "A", ""), Error);
    std::filesystem::remove(reg.user());
    std::filesystem::create_directory(reg.user());
    EXPECT_THROW(read(Root::CurrentUser, "A", ""), Error);
}

}  // namespace
