#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "safewrite/atomicfile.h"
#include "safewrite/filelock.h"
#include "safewrite/filesizelimit.h"
#include "safewrite/temporaries.h"
#include "testsupport/files.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

class AtomicFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in this buffer, so it must be writable and holds the real
        // folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "safewrite.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Every name in the folder: a temporary file left behind shows here.
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& e : fs::directory_iterator(dir_)) all.push_back(e.path().filename());
        // directory_iterator gives no fixed order; sorting lets a test compare the whole list.
        std::sort(all.begin(), all.end());
        return all;
    }

    fs::path dir_;
};

TEST_F(AtomicFileTest, ReplacesTheFileWholeAndKeepsItsPermissions) {
    const fs::path file = dir_ / "a.ini";
    // Longer than the replacement, so an overwrite in place without truncation would leave a
    // visible tail.
    writeFile(file, "old content that is longer than the new one\n");
    // 0600 differs from the 0644 a new file gets under a umask of 022, so a match shows the mode
    // was copied.
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);

    safewrite::writeFile(file, "new\n");

    EXPECT_EQ(readFile(file), "new\n");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(names(), std::vector<std::string>{"a.ini"});
}

TEST_F(AtomicFileTest, ALinkIsFollowedAndKept) {
    fs::create_directory(dir_ / "real");
    writeFile(dir_ / "real" / "a.conf", "old");
    fs::create_symlink("real/a.conf", dir_ / "link.conf");

    safewrite::writeFile(dir_ / "link.conf", "new");

    EXPECT_TRUE(fs::is_symlink(dir_ / "link.conf"));
    EXPECT_EQ(readFile(dir_ / "real" / "a.conf"), "new");
}

// A full disk part-way through: the old file (or its absence) stays, no temporary file is left,
// and the error names the file and the system's reason. Sizes on both sides of the buffering a
// stream library would do show that no size slips through.
TEST_F(AtomicFileTest, AFullDiskKeepsTheOldFileAndSaysWhy) {
    struct Case {
        const char* name;
        bool existing;
        std::size_t newSize;
    };
    const Case cases[] = {
        {"small over an old file", true, 507},
        {"small, no old file", false, 507},
        {"large over an old file", true, 3 << 20},
        {"written in pieces", true, 64 << 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir_ / "drawing.qxd";
        fs::remove(file);
        if (c.existing) writeFile(file, "the old drawing");
        const std::string text(c.newSize, 'x');
        // The size doubles as the switch: only 64 << 10, or 65536 bytes, is fed in pieces of 4096.
        const bool pieces = c.newSize == (64 << 10);

        // Every size exceeds the 100-byte limit: of 507 bytes the first write can store 100, and
        // the attempt at the other 407 fails with EFBIG. The old file is written in the parent,
        // where no limit applies.
        const int status = safewrite::testing::runWithFileSizeLimit(100, [&] {
            // The result is returned as an exit status because a gtest failure recorded in the
            // child would not reach the parent.
            try {
                if (pieces) {
                    safewrite::AtomicFile out(file);
                    for (std::size_t at = 0; at < text.size(); at += 4096)
                        out.write(std::string_view(text).substr(at, 4096));
                    out.commit();
                } else {
                    safewrite::writeFile(file, text);
                }
                return 1;  // reported success
            } catch (const safewrite::Error& e) {
                const std::string what = e.what();
                const bool named = what.find("\"" + file.string() + "\"") != std::string::npos &&
                                   what.find(std::strerror(EFBIG)) != std::string::npos &&
                                   e.code() == EFBIG && e.file() == file.string();
                return named ? 0 : 2;
            }
        });

        EXPECT_EQ(status, 0) << "1: success was reported, 2: the error did not say what and why";
        if (c.existing)
            EXPECT_EQ(readFile(file), "the old drawing");
        else
            EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(names(), c.existing ? std::vector<std::string>{"drawing.qxd"}
                                      : std::vector<std::string>{});
    }
}

TEST_F(AtomicFileTest, AMissingFolderIsNamedInTheError) {
    // The temporary file would go in the same missing folder, so its open fails in the
    // constructor, before any write.
    const fs::path file = dir_ / "missing" / "a.ini";
    try {
        safewrite::writeFile(file, "x");
        FAIL() << "no error";
    } catch (const safewrite::Error& e) {
        EXPECT_EQ(e.code(), ENOENT);
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
}

TEST_F(AtomicFileTest, AnUncommittedFileLeavesNothingBehind) {
    const fs::path file = dir_ / "a.ini";
    writeFile(file, "old");
    {
        safewrite::AtomicFile out(file);
        out.write("half");
    }
    EXPECT_EQ(readFile(file), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"a.ini"});
}

// A writer killed half-way leaves nothing in the folder: on a file system with unnamed
// temporaries there is never anything to leave, and on one without, the next writer of that
// target removes what the killed one left, while the temporary of a writer still at work stays.
TEST_F(AtomicFileTest, AKilledWriterLeavesNothingBehind) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporaries" : "named temporaries");
        safewrite::testing::useUnnamedTemporaries(unnamed);
        const fs::path file = dir_ / "drawing.svg";
        writeFile(file, "old");
        // A writer that has begun and waits: its temporary is in use until it is killed.
        auto startWriter = [&] {
            int ready[2];
            EXPECT_EQ(::pipe(ready), 0);
            const pid_t child = ::fork();
            if (child == 0) {
                safewrite::AtomicFile out(file);
                out.write(std::string(1 << 20, 'x'));
                (void)!::write(ready[1], "1", 1);
                for (;;) ::pause();
            }
            char c = 0;
            EXPECT_EQ(::read(ready[0], &c, 1), 1);
            ::close(ready[0]);
            ::close(ready[1]);
            return child;
        };
        auto kill = [](pid_t child) {
            ::kill(child, SIGKILL);
            int status = 0;
            EXPECT_EQ(::waitpid(child, &status, 0), child);
        };

        const pid_t killed = startWriter();
        kill(killed);
        if (unnamed) {
            EXPECT_EQ(names(), std::vector<std::string>{"drawing.svg"});
        }

        const pid_t working = startWriter();
        safewrite::writeFile(file, "new");
        EXPECT_EQ(readFile(file), "new");
        // The folder holds the target and, without unnamed temporaries, the working writer's.
        const std::vector<std::string> after = names();
        ASSERT_EQ(after.size(), unnamed ? 1u : 2u);
        if (!unnamed) {
            EXPECT_NE(after[1].find("-" + std::to_string(working) + "-"), std::string::npos)
                << after[1];
        }
        kill(working);
        safewrite::writeFile(file, "newer");
        EXPECT_EQ(names(), std::vector<std::string>{"drawing.svg"});
        fs::remove(file);
    }
    safewrite::testing::useUnnamedTemporaries(true);
}

// What earlier versions left, named by their writer's process id alone, goes once no process
// has that id; the temporary of a process that still runs stays.
TEST_F(AtomicFileTest, TemporariesOfEarlierVersionsGoWithTheirWriters) {
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string gone = "drawing.svg.tmp-" + std::to_string(ended) + "-0";
    const std::string running = "drawing.svg.tmp-" + std::to_string(::getpid()) + "-3";
    for (const std::string& name : {gone, running, std::string("other.svg.tmp-1-0")})
        writeFile(dir_ / name, "half a picture");

    safewrite::writeFile(dir_ / "drawing.svg", "new");

    EXPECT_EQ(names(), (std::vector<std::string>{"drawing.svg", running, "other.svg.tmp-1-0"}));
}

// Processes that each read, change and replace one file under the lock never lose each
// other's changes.
TEST_F(AtomicFileTest, LockedReadModifyWriteLosesNothingAcrossProcesses) {
    const fs::path file = dir_ / "counter";
    constexpr int kProcesses = 10, kRounds = 50;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = ::fork();
        // The child leaves through _exit, so it never runs TearDown, which would delete the folder
        // under its siblings.
        if (child == 0) {
            for (int i = 0; i < kRounds; ++i) {
                // Opened after the fork, so each process has its own open file description; flock
                // does not exclude processes sharing an inherited one. It is held until the round
                // ends.
                safewrite::FileLock lock(file);
                const std::string text = readFile(file);
                safewrite::writeFile(file, std::to_string(text.empty() ? 1 : std::stoi(text) + 1));
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // 10 processes times 50 rounds give 500; a lost update would leave a smaller number.
    EXPECT_EQ(readFile(file), std::to_string(kProcesses * kRounds));
}

}  // namespace
