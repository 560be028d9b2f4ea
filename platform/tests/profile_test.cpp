/*
 * These tests check the reading and writing of INI-style settings files. Table tests cover the
 * rules of the format: reads go through real files in a temporary folder, while edits parse bytes
 * in memory, change one key and compare the resulting bytes. The remaining tests use the file
 * functions, which take a path for each call, and check that a failed write leaves the old file
 * intact and that processes writing at the same time do not lose each other's keys. Temporary
 * folders keep the tests apart, and the permission test must give its folder's rights back before
 * it ends.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <vector>

#include "platform/profile.h"
#include "safewrite/filesizelimit.h"
#include "testsupport/qtfiles.h"

namespace {

using platform::getProfileString;
using platform::ProfileDocument;
using platform::writeProfileString;
using testsupport::readFile;
using testsupport::writeFile;

// Longer than the buffer size of 50 used in the table, so that values and defaults get cut.
const std::string k60(60, 'x');

TEST(ProfileRead, Semantics) {
    struct Case {
        const char* name;
        std::optional<std::string> file;  // nothing: no file at all
        const char* section;
        const char* key;
        std::string defaultValue;
        // The size includes room for a terminator, as in a C buffer: 50 keeps 49 characters, 3
        // keeps 2, and both 1 and 0 give an empty text. It counts characters, not bytes, so size 3
        // keeps two letters that take four bytes in UTF-8.
        int size;
        std::string expected;
    };
    // Names match without regard to letter case or surrounding blanks. The search stays in the
    // first section of that name, so a key that stands only in a second [S] gives the default. An
    // empty value counts as found and does not. One matching pair of quotes is dropped, and the
    // blanks inside it are kept. A line may end in LF, CRLF or a lone CR.
    const Case cases[] = {
        {"missing file", std::nullopt, "Zoom_Factors", "Zoom0", "2", 50, "2"},
        {"missing section", "[Other]\nZoom0=5\n", "Zoom_Factors", "Zoom0", "2", 50, "2"},
        {"missing key", "[Zoom_Factors]\nZoom1=5\n", "Zoom_Factors", "Zoom0", "2", 50, "2"},
        {"value", "[Zoom_Factors]\nZoom0=1.5\n", "Zoom_Factors", "Zoom0", "2", 50, "1.5"},
        {"letter case", "[zoom_FACTORS]\nZOOM0=3\n", "Zoom_Factors", "zoom0", "2", 50, "3"},
        {"blanks", "  [ Zoom_Factors ]  \n  Zoom0  =   1.5 \t \n", "Zoom_Factors", "Zoom0", "2", 50,
         "1.5"},
        {"blank names asked", "[S]\nK=v\n", " S ", " K ", "", 50, "v"},
        {"empty value", "[S]\nK=\n", "S", "K", "2", 50, ""},
        {"buffer of 50 keeps 49", "[S]\nK=" + k60 + "\n", "S", "K", "2", 50, k60.substr(0, 49)},
        {"default cut too", "[S]\n", "S", "K", k60, 50, k60.substr(0, 49)},
        {"default's trailing blanks", std::nullopt, "S", "K", "2  ", 50, "2"},
        {"buffer of 1", "[S]\nK=v\n", "S", "K", "d", 1, ""},
        {"buffer of 0", "[S]\nK=v\n", "S", "K", "d", 0, ""},
        {"cut counts characters", "[S]\nK=\xC3\xA4\xC3\xB6\xC3\xBC\n", "S", "K", "", 3,
         "\xC3\xA4\xC3\xB6"},
        {"first of two sections", "[S]\nA=1\n[S]\nA=2\nB=3\n", "S", "B", "d", 50, "d"},
        {"first of two keys", "[S]\nA=1\nA=2\n", "S", "A", "d", 50, "1"},
        {"comment is no key", "[S]\n;A=1\n", "S", ";A", "d", 50, "d"},
        {"key before any section", "A=1\n[S]\n", "S", "A", "d", 50, "d"},
        {"next section ends it", "[S]\n[T]\nA=1\n", "S", "A", "d", 50, "d"},
        {"CRLF lines", "[S]\r\nA=1\r\n", "S", "A", "d", 50, "1"},
        {"CR lines", "[S]\rA=1\rB=2\r", "S", "B", "d", 50, "2"},
        {"CR lines, second section", "[S]\rA=1\r[T]\rA=3\r", "T", "A", "d", 50, "3"},
        {"CR ends the value", "[S]\nA=1\rB=2\n", "S", "A", "d", 50, "1"},
        {"no final line end", "[S]\nA=1", "S", "A", "d", 50, "1"},
        {"equals in value", "[S]\nA=b=c\n", "S", "A", "d", 50, "b=c"},
        {"unclosed section", "[S\nA=1\n", "S", "A", "d", 50, "1"},
        {"double quotes dropped", "[S]\nA=\"6\"\n", "S", "A", "d", 50, "6"},
        {"single quotes dropped", "[S]\nA= ' x ' \n", "S", "A", "d", 50, " x "},
        {"one pair only", "[S]\nA=\"\"6\"\"\n", "S", "A", "d", 50, "\"6\""},
        {"unmatched quotes kept", "[S]\nA=\"6'\n", "S", "A", "d", 50, "\"6'"},
        {"lone quote kept", "[S]\nA=\"\n", "S", "A", "d", 50, "\""},
        {"quotes inside kept", "[S]\nA=a \"b\" c\n", "S", "A", "d", 50, "a \"b\" c"},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF[S]\r\nA=1.25\r\n", "S", "A", "d", 50, "1.25"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const auto& c : cases) {
        // A separate file for each row, so that the rows without a file really find none.
        const QString path = dir.filePath(QString("case%1.ini").arg(n++));
        // An absent optional means that no file is created, which is a different case from an
        // empty file.
        if (c.file) writeFile(path, QByteArray::fromStdString(*c.file));
        const QString got = getProfileString(c.section, c.key,
                                             QString::fromStdString(c.defaultValue), c.size, path);
        EXPECT_EQ(got.toStdString(), c.expected) << c.name;
    }
}

TEST(ProfileWrite, KeepsEveryOtherByte) {
    struct Case {
        const char* name;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    };
    // An edit touches the key's own line and leaves comments, blank lines and undecodable bytes as
    // they were. A replaced line keeps the file's spelling of the key and its own line end, but
    // loses the blanks around the name and value: "  a = 1 " becomes "a=2". A new key goes after
    // the section's last entry, ahead of the blank lines that follow, and a new section goes to
    // the end of the file. Added lines use the line end the file already has.
    const Case cases[] = {
        {"new file", "", "Zoom_Factors", "Zoom0", "1.5", "[Zoom_Factors]\nZoom0=1.5\n"},
        {"replace in place", "; presets\n[Zoom_Factors]\nZoom0=2\nZoom1=3\n\n; end\n[T]\nA=1\n",
         "Zoom_Factors", "Zoom0", "4",
         "; presets\n[Zoom_Factors]\nZoom0=4\nZoom1=3\n\n; end\n[T]\nA=1\n"},
        {"replace keeps the file's spelling", "[s]\n  a = 1 \n", "S", "A", "2", "[s]\na=2\n"},
        {"add after the last entry", "[S]\nA=1\n\n[T]\nB=2\n", "S", "C", "3",
         "[S]\nA=1\nC=3\n\n[T]\nB=2\n"},
        {"add to an empty last section", "[S]", "S", "A", "1", "[S]\nA=1\n"},
        {"add a section, no final line end", "[S]\nA=1", "N", "K", "v", "[S]\nA=1\n[N]\nK=v\n"},
        {"CRLF kept and used", "[S]\r\nA=1\r\n", "S", "B", "2", "[S]\r\nA=1\r\nB=2\r\n"},
        {"mixed endings kept", "[S]\nA=1\r\nB=2\n", "S", "A", "9", "[S]\nA=9\r\nB=2\n"},
        {"CR kept and used", "[Zoom_Factors]\rZoom0=2\rZoom1=3\r", "Zoom_Factors", "Zoom2", "4",
         "[Zoom_Factors]\rZoom0=2\rZoom1=3\rZoom2=4\r"},
        {"CR, replace in place", "[S]\rA=1\rB=2\r", "S", "A", "9", "[S]\rA=9\rB=2\r"},
        {"CR, new section after a last line without one", "[S]\rA=1", "N", "K", "v",
         "[S]\rA=1\r[N]\rK=v\r"},
        {"undecodable bytes kept", "\xFF\xFE junk\n[S]\nA=1\n", "S", "A", "2",
         "\xFF\xFE junk\n[S]\nA=2\n"},
        {"value trimmed", "", "S", "A", "  x  ", "[S]\nA=x\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[S]\nA=1\n", "S", "A", "2", "\xEF\xBB\xBF[S]\nA=2\n"},
        // Found by fuzzing: a file cut after the CR of its last line end. The section must read
        // the same before and after the write completes that line end.
        {"cut after a CR", "S\n[S\r", "S", "k", "v", "S\n[S\r\nk=v\n"},
        {"cut after a CR, other section", "[S]\r\nA=1\r", "N", "K", "v",
         "[S]\r\nA=1\r\n[N]\r\nK=v\r\n"},
    };
    for (const auto& c : cases) {
        // Works on bytes in memory, so the exact result can be compared without the file system.
        auto doc = ProfileDocument::parse(c.before);
        EXPECT_TRUE(doc.setValue(c.section, c.key, c.value)) << c.name;
        EXPECT_EQ(doc.bytes(), c.after) << c.name;
        // Parsing the result again proves that the written value can be read back. The expected
        // text is trimmed because setValue drops the blanks around a value.
        EXPECT_EQ(ProfileDocument::parse(doc.bytes()).value(c.section, c.key),
                  std::string(QString(c.value).trimmed().toStdString()))
            << c.name;
    }
}

TEST(ProfileWrite, RemovesAKeyAndKeepsEveryOtherLine) {
    struct Case {
        const char* name;
        std::string before;
        bool removed;
        std::string after;
    };
    // In the lone-CR row, taking out "A=1" would put the CR that ends "X=0" right before the LF of
    // the empty line. The two would read as one line end and the empty line would vanish, so the
    // CR is completed to CRLF first.
    const Case cases[] = {
        {"one of two", "[S]\nA=1\nB=2\n[T]\nA=3\n", true, "[S]\nB=2\n[T]\nA=3\n"},
        {"every copy in the section", "[S]\nA=1\n; c\na = 2\n", true, "[S]\n; c\n"},
        {"CR lines", "[S]\rA=1\rB=2\r", true, "[S]\rB=2\r"},
        {"a lone CR before an empty line", "[S]\nX=0\rA=1\n\nB=2\n", true, "[S]\nX=0\r\n\nB=2\n"},
        {"other section only", "[T]\nA=1\n", false, "[T]\nA=1\n"},
        {"no such key", "[S]\nB=1\n", false, "[S]\nB=1\n"},
    };
    for (const auto& c : cases) {
        auto doc = ProfileDocument::parse(c.before);
        // The result tells whether a line was removed; in the rows where it is false, the bytes
        // stay the same.
        EXPECT_EQ(doc.remove("S", "A"), c.removed) << c.name;
        EXPECT_EQ(doc.bytes(), c.after) << c.name;
        const auto back = ProfileDocument::parse(doc.bytes());
        // Reading takes the first copy of a key, so removing just that one would bring a second
        // copy to light. That is why the row with "a = 2" expects both to go.
        EXPECT_FALSE(back.value("S", "A")) << c.name;
        // Makes sure that the neighbouring entry is still found as a key of its own, not merged
        // into another line.
        if (c.before.find("B=2") != std::string::npos) {
            EXPECT_EQ(back.value("S", "B"), "2") << c.name;
        }
    }
}

TEST(ProfileWrite, RefusesWhatWouldReadBackAsSomethingElse) {
    const std::string before = "[S]\nA=1\n";
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // Each row would break the line structure. A line break in the value would start a section of
    // its own, the key "A=B" with value 1 would be written as "A=B=1" and read back as A with the
    // value "B=1", and ";A" would turn into a comment.
    const Case cases[] = {
        {"S", "A", "1\n[Evil]\nB=2"},
        {"S", "A\nB", "1"},
        {"S]x", "A", "1"},
        {"S", "A=B", "1"},
        {"", "A", "1"},
        {"S", "", "1"},
        {"S", ";A", "1"},
    };
    for (const auto& c : cases) {
        auto doc = ProfileDocument::parse(before);
        EXPECT_FALSE(doc.setValue(c.section, c.key, c.value)) << c.section << "/" << c.key;
        // A refused edit must leave the document as it was, so that a caller can go on using it.
        EXPECT_EQ(doc.bytes(), before);
    }
}

TEST(ProfileFile, WriteThenReadWithABackslashJoinedPath) {
    QTemporaryDir dir;
    // The backslash has to act as a folder separator. If it became part of the file name, the read
    // through dir.filePath below would not find the file.
    const QString joined = dir.path() + "\\MagnifySteps.ini";
    EXPECT_TRUE(writeProfileString("Zoom_Factors", "Zoom3", "0.75", joined));
    EXPECT_EQ(readFile(dir.filePath("MagnifySteps.ini")), "[Zoom_Factors]\nZoom3=0.75\n");
    EXPECT_EQ(getProfileString("Zoom_Factors", "Zoom3", "2", 50, joined), "0.75");
    EXPECT_TRUE(writeProfileString("Zoom_Factors", "Zoom3", "1.5", joined));
    EXPECT_TRUE(writeProfileString("Zoom_Factors", "Zoom4", "3", joined));
    // The second write replaced Zoom3 in its place and the third added Zoom4 after it, so earlier
    // entries survive later calls.
    EXPECT_EQ(readFile(dir.filePath("MagnifySteps.ini")), "[Zoom_Factors]\nZoom3=1.5\nZoom4=3\n");
    // Nothing but the file itself is left in the folder (no temporary files).
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"MagnifySteps.ini"});
}

TEST(ProfileFile, FailedWritesReportFalseAndChangeNothing) {
    QTemporaryDir dir;
    // A folder that does not exist.
    EXPECT_FALSE(writeProfileString("S", "K", "v", dir.filePath("missing/p.ini")));
    // A "folder" that is a file.
    writeFile(dir.filePath("plain"), "x");
    // "plain" is a file, so nothing can be created below it, and the attempt must not alter its
    // content either.
    EXPECT_FALSE(writeProfileString("S", "K", "v", dir.filePath("plain") + "\\p.ini"));
    EXPECT_EQ(readFile(dir.filePath("plain")), "x");
    // An empty path.
    EXPECT_FALSE(writeProfileString("S", "K", "v", QString()));
    // A folder no one may write into, whatever their rights (/proc takes no new files).
    EXPECT_FALSE(writeProfileString("S", "K", "v", "\\proc\\platform-profile-test.ini"));
    // A name that would corrupt the file.
    writeFile(dir.filePath("p.ini"), "[S]\nK=1\n");
    // The refusal seen above for a document also reaches the caller of the file function, and the
    // file is not rewritten.
    EXPECT_FALSE(writeProfileString("S", "K", "1\n[T]", dir.filePath("p.ini")));
    EXPECT_EQ(readFile(dir.filePath("p.ini")), "[S]\nK=1\n");
}

// A disk that fills during the write: false, and the file as it was (no empty or cut file).
TEST(ProfileFile, AFullDiskFailsTheWriteAndKeepsTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("MagnifySteps.ini");
    const QByteArray before = "[Zoom_Factors]\nZoom0=2\n";
    writeFile(path, before);
    // The callback turns the result round: it returns 1 if the write claims success, so status 0
    // means that the failure was reported. The full new content would be 31 bytes, well over the
    // limit of 8, so the write cannot complete.
    const int status = safewrite::testing::runWithFileSizeLimit(
        8, [&] { return writeProfileString("Zoom_Factors", "Zoom1", "4", path) ? 1 : 0; });
    EXPECT_EQ(status, 0) << "the write reported success";
    // Writing straight into the file would have cut it short; the old 23 bytes must still be
    // there.
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"MagnifySteps.ini"});
}

// Processes writing different keys into one file at once keep each other's keys.
TEST(ProfileFile, ConcurrentWritersKeepEachOthersKeys) {
    QTemporaryDir dir;
    const QString path = dir.filePath("MagnifySteps.ini");
    // Ten writers with 50 keys each make 500 updates to one file, and an update based on an
    // outdated read would drop another process's key.
    constexpr int kProcesses = 10, kKeys = 50;
    // Gives each process its own names, such as P3K7, so no two writers set the same key and each
    // one must be present at the end.
    auto key = [](int process, int k) { return QString("P%1K%2").arg(process).arg(k); };
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = ::fork();
        if (child == 0) {
            bool ok = true;
            // The write stands before "&& ok", so it is still carried out after an earlier failure
            // and the remaining keys are tried.
            for (int k = 0; k < kKeys; ++k)
                ok = writeProfileString("S", key(p, k), QString::number(k), path) && ok;
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    // Waits for the children before the file is read, so the check below sees the final state.
    // They end with _exit, which skips destructors; otherwise a child would delete the temporary
    // folder while others still write to it.
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The exit code has a meaning only if the child ended normally, so that is tested first.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write reported failure";
    }
    // Collects the missing keys instead of failing on the first one, so the message can tell how
    // many were lost. The default "lost" cannot be mistaken for a stored number.
    QStringList lost;
    for (int p = 0; p < kProcesses; ++p)
        for (int k = 0; k < kKeys; ++k)
            if (getProfileString("S", key(p, k), "lost", 50, path) != QString::number(k))
                lost << key(p, k);
    EXPECT_TRUE(lost.isEmpty()) << lost.size() << " keys lost, first "
                                << lost.value(0).toStdString();
}

TEST(ProfileFile, ReadOnlyFolder) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("ro");
    ASSERT_TRUE(QDir().mkdir(folder));
    writeFile(folder + "/p.ini", "[S]\nK=1\n");
    // The folder can still be entered and read, but takes no new files.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    // A process with root rights can write despite the permissions, so the failures expected below
    // would not occur. The rights are restored before the skip, because GTEST_SKIP leaves the
    // function.
    if (access(folder.toLocal8Bit().constData(), W_OK) == 0) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }
    // Both replacing an existing file and creating a new one must fail, while reading still works
    // and gives the old value.
    EXPECT_FALSE(writeProfileString("S", "K", "2", folder + "/p.ini"));
    EXPECT_FALSE(writeProfileString("S", "K", "2", folder + "/new.ini"));
    EXPECT_EQ(getProfileString("S", "K", "d", 50, folder + "/p.ini"), "1");
    // Gives the write right back so that the temporary folder can be removed with its content.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace
