/*
 * Checks the platform library's settings, registry lookup and clipboard from the outside. The
 * settings and registry tests make a temporary directory, point an environment variable at it with
 * ScopedEnv and only then call the library, so the files they touch lie in that directory. Results
 * are read back through the library and, for the settings, also as raw bytes or through QSettings,
 * which catches a writer and a reader that are wrong in the same way.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "automation/registry.h"
#include "platform/clipboard.h"
#include "platform/registrylookup.h"
#include "platform/settings.h"
#include "safewrite/filesizelimit.h"
#include "testsupport/qtfiles.h"

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// Points a variable elsewhere for one test.
class ScopedEnv {
  public:
    // The pointer is kept, not a copy of the name, so the name must outlive the object, as string
    // literals do. The old value is fetched here, before the body overwrites it.
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)) {
        // An unset variable and one set to nothing both leave old_ empty, so the difference is
        // recorded separately, and before qputenv makes the variable exist.
        had_ = qEnvironmentVariableIsSet(name);
        qputenv(name, value);
    }
    // In the tests the object is declared after its QTemporaryDir and so destroyed first: the
    // variable stops naming the directory before the directory is deleted.
    ~ScopedEnv() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

  private:
    const char* name_;
    QByteArray old_;
    bool had_ = false;
};

TEST(Settings, StoredPerUserUnderXdgConfigHome) {
    QTemporaryDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().toUtf8());
    EXPECT_EQ(platform::getSetting("Draftbench", "Settings", "MainLeft", "1000"), "1000");
    EXPECT_TRUE(platform::saveSetting("Draftbench", "Settings", "MainLeft", "1215"));
    EXPECT_TRUE(platform::saveSetting("Draftbench", "Settings", "MainTop", "2.5"));
    // Same section and key under another application: it must not disturb the 1215 read back next.
    EXPECT_TRUE(platform::saveSetting("Other", "Settings", "MainLeft", "7"));
    EXPECT_EQ(platform::getSetting("Draftbench", "Settings", "MainLeft", "1000"), "1215");
    EXPECT_EQ(platform::getSetting("Draftbench", "Settings", "MainTop"), "2.5");
    EXPECT_EQ(platform::getSetting("Draftbench", "Other", "MainLeft", "d"), "d");
    EXPECT_EQ(platform::settingsFile("Draftbench"), dir.filePath("Draftbench.conf"));
    EXPECT_TRUE(QFile::exists(dir.filePath("Draftbench.conf")));
    platform::deleteSetting("Draftbench", "Settings", "MainLeft");
    EXPECT_EQ(platform::getSetting("Draftbench", "Settings", "MainLeft", "gone"), "gone");
}

TEST(Settings, TextComesBackExactly) {
    QTemporaryDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().toUtf8());
    // Texts QSettings would otherwise read as a list, a variant, or nested keys.
    for (const QString& text : {QString("a, b"), QString("@Variant(x)"), QString(" padded "),
                                QString("line\nbreak"), QString("caf\u00e9"), QString()}) {
        ASSERT_TRUE(platform::saveSetting("App", "Section", "Key", text));
        // The default differs from each text, so the empty QString at the end shows that a stored
        // empty value is told apart from a missing key.
        EXPECT_EQ(platform::getSetting("App", "Section", "Key", "default"), text);
    }
}

// The file keeps QSettings' form: what one writes the other reads back exactly, for names
// and texts that need escaping or quoting.
TEST(Settings, QSettingsReadsWhatIsWrittenAndTheOtherWayRound) {
    QTemporaryDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().toUtf8());
    struct Case {
        QString section, key, text;
    };
    // Nul passes its length because the text goes on after the zero character. General is the
    // group name that QSettings' INI form gives to keys without a section, so a real section of
    // that name must be kept distinct. Deep/Er has inside the section the same slash that
    // separates section from key.
    const Case cases[] = {
        {"Settings", "MainLeft", "1215"},
        {"Settings", "List", "a, b"},
        {"Settings", "Semicolon", "a;b"},
        {"Settings", "Equals", "a=b"},
        {"Settings", "Typed", "@Variant(x)"},
        {"Settings", "At", "@"},
        {"Settings", "Padded", " padded "},
        {"Settings", "Breaks", "line\nbreak\r\tend"},
        {"Settings", "Quotes", "say \"hi\" \\o/"},
        {"Settings", "Controls",
         QString::fromUtf16(u"\x01"
                            "a\x1f"
                            "b")},
        {"Settings", "Nul",
         QString::fromUtf16(u"a\0"
                            "1",
                            3)},
        {"Settings", "Accents", QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80")},
        {"Settings", "Empty", ""},
        {"Settings", "Name with blanks & %", "1"},
        {"General", "Key", "in a section named General"},
        {"Deep/Er", "Key", "nested"},
    };
    const QString file = platform::settingsFile("App");
    for (const Case& c : cases) {
        SCOPED_TRACE((c.section + "/" + c.key).toStdString());
        ASSERT_TRUE(platform::saveSetting("App", c.section, c.key, c.text));
        EXPECT_EQ(QSettings(file, QSettings::IniFormat).value(c.section + "/" + c.key), c.text);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE((c.section + "/" + c.key).toStdString());
        // Starts each case from no file, so the text read can only be the one QSettings is about
        // to write.
        QFile::remove(file);
        {
            // The braces end the QSettings object before the library reads: its destructor writes
            // pending changes to the file.
            QSettings settings(file, QSettings::IniFormat);
            settings.setValue(c.section + "/" + c.key, c.text);
        }
        EXPECT_EQ(platform::getSetting("App", c.section, c.key, "default"), c.text);
    }
}

// A disk that fills during the write: false, and the file as it was.
TEST(Settings, AFullDiskFailsTheWriteAndKeepsTheFile) {
    QTemporaryDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().toUtf8());
    const QString file = platform::settingsFile("Draftbench");
    QByteArray before = "[Settings]\n";
    for (int i = 0; i < 20; ++i) before += "Key" + QByteArray::number(i) + "=1215\n";
    writeFile(file, before);
    // Room for any file but the settings grown by one key.
    const int status = safewrite::testing::runWithFileSizeLimit(before.size(), [] {
        return platform::saveSetting("Draftbench", "Settings", "MainTop", "2400") ? 1 : 0;
    });
    EXPECT_EQ(status, 0) << "the write reported success";
    EXPECT_EQ(readFile(file), before);
    // The failed write must leave no second file beside the settings.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Draftbench.conf"});
}

// Several values of one section go in one write: on a disk with room for one more changed
// value but not for all, none of them changes.
TEST(Settings, SeveralValuesAreWrittenAllOrNone) {
    QTemporaryDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().toUtf8());
    const QString file = platform::settingsFile("Draftbench");
    const QByteArray before = "[Settings]\nMainLeft=1\nMainTop=1\nMainWidth=1\nMainHeight=1\n";
    writeFile(file, before);
    // The file has 57 bytes and the limit is 61. Changing 1 to 12345 adds 4 bytes, so one changed
    // value would just fit while all four need 73; writing them one by one would leave MainLeft
    // changed.
    const int status = safewrite::testing::runWithFileSizeLimit(before.size() + 4, [] {
        return platform::saveSettings("Draftbench", "Settings",
                                      {{"MainLeft", "12345"},
                                       {"MainTop", "12345"},
                                       {"MainWidth", "12345"},
                                       {"MainHeight", "12345"}})
                   ? 1
                   : 0;
    });
    EXPECT_EQ(status, 0) << "the write reported success";
    EXPECT_EQ(readFile(file), before);

    ASSERT_TRUE(platform::saveSettings("Draftbench", "Settings",
                                       {{"MainLeft", "1215"}, {"MainHeight", "5400"}}));
    EXPECT_EQ(readFile(file),
              "[Settings]\nMainLeft=1215\nMainTop=1\nMainWidth=1\nMainHeight=5400\n");
}

// Lines the settings do not understand are kept, and a file that is mostly junk still takes a
// value: the write changes the one line and nothing else.
TEST(Settings, LinesNotUnderstoodAreKept) {
    QTemporaryDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().toUtf8());
    const QString file = platform::settingsFile("Draftbench");
    QByteArray junk;
    // Yields byte values 1 to 251, never NUL, in a fixed pattern: i = 0 gives 13 + 1 = 14. The
    // last, i = 4095, gives 123, a brace and not a line feed, which is why the expected text below
    // has a line feed before the new section header.
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919 + 13) % 251 + 1);
    // No section, no key, and lines that end in LF.
    junk.replace('[', '{').replace('=', '-').replace('\r', ' ');
    struct Case {
        const char* name;
        QByteArray before, after;
    };
    const Case cases[] = {
        {"hand-written lines",
         "# written by hand\n[Settings]\nnot a key\nMainLeft=1\n@@@\n[Other]\nx\n",
         "# written by hand\n[Settings]\nnot a key\nMainLeft=1215\n@@@\n[Other]\nx\n"},
        {"junk", junk, junk + "\n[Settings]\nMainLeft=1215\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file, c.before);
        EXPECT_TRUE(platform::saveSetting("Draftbench", "Settings", "MainLeft", "1215"));
        EXPECT_EQ(readFile(file), c.after);
        EXPECT_EQ(platform::getSetting("Draftbench", "Settings", "MainLeft"), "1215");
        platform::deleteSetting("Draftbench", "Settings", "MainLeft");
        EXPECT_EQ(platform::getSetting("Draftbench", "Settings", "MainLeft", "gone"), "gone");
    }
}

TEST(Settings, AnAppNameCannotLeaveTheFolder) {
    QTemporaryDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().toUtf8());
    EXPECT_TRUE(platform::settingsFile("../evil").startsWith(dir.path() + "/"));
    // Skips the folder and its slash; what remains must be a plain file name with no further
    // directory in it.
    EXPECT_FALSE(platform::settingsFile("../evil").mid(dir.path().size() + 1).contains('/'));
}

TEST(RegistryLookup, OpensKeysAndReadsTextAndNumbers) {
    QTemporaryDir dir;
    // The writes below go through automation::registry and the reads through
    // platform::RegistryKey; the store named here is what joins them.
    ScopedEnv system("QX_REGISTRY_SYSTEM", dir.filePath("system.reg").toUtf8());
    using automation::registry::Root;
    const std::string key = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
    automation::registry::write(Root::LocalMachine, key, "PATH", {std::string("/opt/msinfo")});
    automation::registry::write(Root::LocalMachine, key, "Count", {std::uint32_t{42}});
    // Over the default limit of 1024 and under the 2048 asked for at the end, so one value shows
    // both outcomes.
    automation::registry::write(Root::LocalMachine, key, "Long", {std::string(1500, 'x')});

    EXPECT_FALSE(platform::RegistryKey::open(platform::kHkeyLocalMachine, "SOFTWARE\\Nothing"));
    EXPECT_FALSE(platform::RegistryKey::open(0x12345678u, key)) << "unknown root";
    const auto opened = platform::RegistryKey::open(platform::kHkeyLocalMachine, key);
    ASSERT_TRUE(opened);
    const auto path = opened->query("PATH");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->type, platform::kRegText);
    EXPECT_EQ(path->text, "/opt/msinfo");
    const auto count = opened->query("Count");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->type, platform::kRegNumber);
    EXPECT_EQ(count->number, 42u);
    EXPECT_FALSE(opened->query("Missing"));
    EXPECT_FALSE(opened->query("Long")) << "does not fit the 1024-byte buffer";
    EXPECT_TRUE(opened->query("Long", 2048));
}

TEST(RegistryLookup, ADamagedStoreReadsAsMissing) {
    QTemporaryDir dir;
    const QString file = dir.filePath("system.reg");
    ScopedEnv system("QX_REGISTRY_SYSTEM", file.toUtf8());
    writeFile(file, "\x01\x02 this is not a registry file [[[\n=\n");
    // A caller sees the damage only as an absent key: no exception may come out of open.
    EXPECT_NO_THROW(
        { EXPECT_FALSE(platform::RegistryKey::open(platform::kHkeyLocalMachine, "SOFTWARE\\X")); });
}

TEST(Clipboard, ImageRoundTrip) {
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    // One odd pixel off both centre lines: a mirrored image would have it at (12, 4), one turned
    // upside down at (3, 3), and the comparison would fail.
    image.setPixel(3, 4, qRgb(200, 100, 50));
    ASSERT_TRUE(platform::putClipboardImage(image));
    // The clipboard may hand the image back in another pixel format, and images of different
    // formats compare unequal.
    const QImage back = platform::clipboardImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(back, image);
    EXPECT_FALSE(platform::putClipboardImage(QImage()));
}

}  // namespace
