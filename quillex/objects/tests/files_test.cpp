/*
 * Checks saving, opening and closing of drawings through the automation objects, with real files
 * in a folder that is emptied for each test. One test writes a drawing and reads it back in both
 * formats, and the others check that a failed save or open leaves the list of drawings as it was.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "automation/ref.h"
#include "objecttesting.h"
#include "quillex/objects/host.h"

using automation::Error;
using automation::Ref;
using automation::Variant;

namespace {

namespace fs = std::filesystem;

using objecttesting::get;

class Files : public ::testing::Test {
  protected:
    void SetUp() override {
        // HOME must be set, because the path is built straight from it.
        dir = fs::path(std::getenv("HOME")) / "files_test";
        // Removes what an earlier run or test left, so that no old file can make a test pass.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    fs::path dir;
    Ref app{quillex::objects::createApplication()};
    Ref drawings{app.get("Drawings")};
};

// In the format the name says: the host's own, and DXF.
TEST_F(Files, SaveAsThenOpenGivesTheSameDrawingBack) {
    // The second name also covers an extension in capitals.
    for (const std::string name : {"round.qxd", "round.DXF"}) {
        SCOPED_TRACE(name);
        const Ref d(drawings.call("Add"));
        const Ref graphics = get(d, "Graphics");
        const Ref line(graphics.call("AddLineSingle", 1.5, 2.0, 0.0, 3.0, 4.25, 0.0));
        get(line, "Properties").call("Add", u"Kind", std::int16_t{7});
        // The accented letter shows whether text keeps its encoding through the file.
        graphics.call("AddText", u"héllo", 1.0, 1.0, 0.0, 0.5);
        // A new drawing has TileMode 1, so reading 0 later proves that the value came from the
        // file.
        Ref(get(d, "Properties").get("Item", u"TileMode")).put("Value", std::int16_t{0}, 0);
        const std::string path = (dir / name).string();
        d.call("SaveAs", automation::toUtf16(path));
        // SaveAs also renames the open drawing after the file.
        EXPECT_EQ(d.get("Title").toUtf8(), name);

        const Ref opened(drawings.call("Open", automation::toUtf16(path)));
        EXPECT_EQ(opened.get("Title").toUtf8(), name);
        const Ref og = get(opened, "Graphics");
        ASSERT_EQ(og.get("Count").toI4(), 2);
        const Ref l(og.get("Item", 0));
        // Ids are part of what is saved, so the reopened line has the same one.
        EXPECT_EQ(l.get("ID"), line.get("ID"));
        EXPECT_EQ(Ref(get(l, "Vertices").get("Item", 1)).get("Y").toR8(), 4.25);
        EXPECT_EQ(Ref(get(l, "Properties").get("Item", u"Kind")).get("Value", 0),
                  Variant(std::int16_t{7}));
        EXPECT_EQ(Ref(og.get("Item", 1)).get("Text").toUtf8(), "héllo");
        EXPECT_EQ(Ref(get(opened, "Properties").get("Item", u"TileMode")).get("Value", 0),
                  Variant(std::int16_t{0}));
        EXPECT_EQ(Ref(app.get("ActiveDrawing")).get("Title").toUtf8(), name);
    }
}

TEST_F(Files, CloseWithSaveWritesAndAFailedSaveKeepsTheDrawingOpen) {
    const std::string path = (dir / "close.qxd").string();
    const Ref d(drawings.call("Add"));
    d.call("SaveAs", automation::toUtf16(path));
    get(d, "Graphics").call("AddLineSingle", 0.0, 0.0, 0.0, 1.0, 1.0, 0.0);
    // No path is given, so this saves to the one from SaveAs. The line was added after that save
    // and can only be in the file if Close wrote it.
    d.call("Close", true);
    const Ref again(drawings.call("Open", automation::toUtf16(path)));
    EXPECT_EQ(get(again, "Graphics").get("Count").toI4(), 1);

    // Saving into a folder that does not exist fails, and nothing is lost.
    const std::u16string bad = automation::toUtf16((dir / "missing" / "x.qxd").string());
    EXPECT_THROW(again.call("Close", true, bad), Error);
    EXPECT_EQ(get(again, "Graphics").get("Count").toI4(), 1);
    // The first drawing was closed above, so the one left is the drawing whose save failed.
    EXPECT_EQ(drawings.get("Count").toI4(), 1);
}

TEST_F(Files, ABadFileFailsOpenNamingTheFile) {
    // One file is JSON that breaks off in the middle, the other a DXF line with a letter where a
    // coordinate belongs.
    const struct {
        const char* name;
        const char* bytes;
    } files[] = {{"broken.qxd", "{ \"format\": \"qxd\", \"graphics\": [ {"},
                 {"broken.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nx\n"}};
    for (const auto& f : files) {
        const fs::path path = dir / f.name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Open reads it.
        std::ofstream(path) << f.bytes;
        try {
            drawings.call("Open", automation::toUtf16(path.string()));
            ADD_FAILURE() << "opened a broken file";
        } catch (const Error& e) {
            // Searching backwards from position 0 finds the text only at the very start, so this
            // tests the prefix.
            EXPECT_EQ(e.description().rfind("Drawings.Open: ", 0), 0u) << e.description();
            EXPECT_NE(e.description().find(path.string()), std::string::npos) << e.description();
        }
    }
    // A failed Open leaves no half-read drawing in the list.
    EXPECT_EQ(drawings.get("Count").toI4(), 0);
}

}  // namespace
