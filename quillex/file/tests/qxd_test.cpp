// The .qxd format: round trips of the fixtures, exact numbers and types, bad files, atomic
// writes and cancelling.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "quillex/engine/drawing.h"
#include "quillex/file/qxd.h"
#include "safewrite/filesizelimit.h"
#include "testsupport/files.h"

namespace {

using quillex::engine::Container;
using quillex::engine::Drawing;
using quillex::engine::GraphicId;
using quillex::engine::Index;
using quillex::engine::Value;
namespace file = quillex::file;
namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

// Reads into a fresh Drawing, so nothing carries over from an earlier read. The name is passed to
// the reader only; comparing outputs across different names also shows that it does not end up in
// the written text.
std::string roundTrip(const std::string& text, const std::string& name) {
    Drawing d;
    file::readDrawing(text, name, d);
    return file::writeDrawing(d);
}

// The fixtures and the samples, all written in the writer's own form, so that reading and
// writing again gives the same bytes.
class Fixture : public testing::TestWithParam<std::string> {};

TEST_P(Fixture, ReadsAndWritesBackTheSameBytes) {
    // QXD_SOURCE_DIR comes from the build, so the test finds its files whatever directory it is
    // started from.
    const fs::path path = fs::path(QXD_SOURCE_DIR) / GetParam();
    const std::string text = readFile(path);
    // An empty text here would most likely mean a wrong path, so the test stops with the path in
    // its message instead of going on to a confusing parse error.
    ASSERT_FALSE(text.empty()) << path;
    const std::string once = roundTrip(text, path.string());
    EXPECT_EQ(once, text);
    // Reads the writer's own output. When the comparison above fails, this one still tells whether
    // the writer's form is at least stable, or changes again on a second pass.
    EXPECT_EQ(roundTrip(once, "again"), once);
}

INSTANTIATE_TEST_SUITE_P(Files, Fixture,
                         testing::Values("quillex/file/tests/fixtures/everything.qxd",
                                         "quillex/file/tests/fixtures/curves.qxd",
                                         "quillex/file/tests/fixtures/fills.qxd",
                                         "quillex/file/tests/fixtures/tables.qxd",
                                         "quillex/file/tests/fixtures/empty.qxd",
                                         "samples/model.qxd", "samples/paper.qxd"),
                         [](const auto& row) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the directories and the extension are dropped: the first
                             // row becomes "everything_0" and the sixth "model_5". The index keeps
                             // names apart if two files in different directories share a stem.
                             return fs::path(row.param).stem().string() + "_" +
                                    std::to_string(row.index);
                         });

class Everything : public testing::Test {
  protected:
    // Runs before each test of this fixture, so a test gets its own copy of the drawing and the
    // checks do not depend on test order.
    void SetUp() override {
        file::readDrawing(
            readFile(fs::path(QXD_SOURCE_DIR) / "quillex/file/tests/fixtures/everything.qxd"),
            "everything.qxd", d);
    }
    Drawing d;
};

TEST_F(Everything, KeepsNumbersBitForBit) {
    const Index g = d.find(GraphicId{3});
    // find() answers kNone for an id it does not have. The assertion ends the test there, before
    // that value could be used as an index below.
    ASSERT_NE(g, quillex::engine::kNone);
    EXPECT_EQ(d.vertex(g, 0).x, 0.1);
    // In doubles this sum is 0.30000000000000004, not 0.3. It takes 17 significant digits to write
    // it so that it reads back the same, so a writer that rounds to 15 or 16 digits fails here.
    EXPECT_EQ(d.vertex(g, 0).y, 0.1 + 0.2);
    // -0.0 == 0.0 is true, so an equality check would not notice a lost sign; the sign bit has to
    // be looked at directly.
    EXPECT_TRUE(std::signbit(d.vertex(g, 0).z)) << "-0 must stay negative zero";
    EXPECT_EQ(d.vertex(g, 1).x, 1e300);
    EXPECT_EQ(d.vertex(g, 1).z, 5e-324);  // the smallest subnormal
    const Index h = d.find(GraphicId{7});
    EXPECT_EQ(d.vertex(h, 0).z, -3);
    // Two vertices of one graphic with different flags: the first has the default, the second the
    // bits 2 and 4 (6 together). This fails if flags are kept per graphic, or if the default is
    // put on both.
    EXPECT_EQ(d.vertexFlags(h, 0), quillex::engine::vertexflag::kDefault);
    EXPECT_EQ(d.vertexFlags(h, 1), 6);
    EXPECT_TRUE(d.record(h).cosmetic());
}

TEST_F(Everything, KeepsPropertyTypesTextsChildrenAndBlocks) {
    const auto& dp = d.properties();
    // Asked for in lower case here and as "TileMode" on the next line: property names are found
    // whatever their case. The assertion also guards the dereference that follows.
    ASSERT_NE(dp.get("tilemode"), nullptr);
    EXPECT_EQ(dp.get("TileMode")->value, Value::i2(1));
    // One string with the cases that need care in JSON: a two-byte UTF-8 letter (C3 AB), quotes, a
    // backslash and a tab, the last three of which must be escaped in the file.
    EXPECT_EQ(dp.get("Author")->value, Value::string("Zo\xC3\xAB \"Q\" \\ tab\tend"));
    EXPECT_TRUE(dp.get("Nothing")->value.isEmpty());
    // NaN is unequal to itself, so an equality check against a NaN could not pass. Standard JSON
    // has no number for NaN or for the infinity on the next line, so the format has to carry both
    // in some other way.
    EXPECT_TRUE(std::isnan(dp.get("Odd")->value.asR8()));
    EXPECT_EQ(dp.get("Far")->value, Value::r8(-INFINITY));

    const Index g = d.find(GraphicId{9});
    // Asserted rather than expected, because the lines below reach into extra(g) and the
    // properties of a parametric graphic.
    ASSERT_TRUE(d.isParametric(g));
    EXPECT_EQ(d.typeName(g), "Todaymark.Regen");
    const auto& props = d.extra(g)->properties;
    EXPECT_EQ(props.get("CoordType")->value, Value::i2(2));  // a 16-bit value stays 16-bit
    EXPECT_EQ(props.get("TextHeight")->value, Value::r8(0.3));
    EXPECT_EQ(props.get("LimitVertices")->value, Value::boolean(true));
    // The lowest 32-bit integer. Its magnitude, 2147483648, does not fit in a signed 32-bit
    // integer, so code that reads the digits first and negates afterwards in that width would
    // overflow.
    EXPECT_EQ(props.get("Big")->value, Value::i4(INT32_MIN));
    const auto kids = d.children(Container::graphic(g));
    // Must hold before kids[0] is touched below.
    ASSERT_EQ(kids.size(), 1u);
    EXPECT_EQ(d.record(kids[0]).id, GraphicId{10});
    EXPECT_EQ(d.extra(kids[0])->text, "5/30/2002");
    // EXPECT_DOUBLE_EQ allows a difference of up to 4 units in the last place, so this angle is
    // checked less strictly than the coordinates in the test above.
    EXPECT_DOUBLE_EQ(d.extra(d.find(GraphicId{12}))->rotation, M_PI / 2);

    ASSERT_EQ(d.blocks().size(), 1u);
    EXPECT_EQ(d.blocks()[0].name, "Star");
    // A graphic inside a block is found by its id like one outside, and keeps its own children,
    // but its record says it is not drawn. Code that walks records by index therefore has to ask
    // drawn().
    EXPECT_FALSE(d.record(d.find(GraphicId{20})).drawn()) << "block graphics are definitions only";
    EXPECT_EQ(d.children(Container::graphic(d.find(GraphicId{20}))).size(), 1u);
    EXPECT_EQ(d.children(Container::topLevel()).size(), 4u);
}

// Fields written by a newer minor version are ignored; key order does not matter (a tool
// that sorts keys puts "graphics" before "id" and "type").
TEST(Read, IgnoresUnknownFieldsAndAcceptsAnyKeyOrder) {
    // The unknown "future" holds an object, an array and a null, so skipping has to step over
    // whole nested values. Graphic 4 gets its child before its own id and type, and "format" comes
    // last, so the reader cannot insist on knowing the format before it reads the graphics.
    const std::string text = R"({"version":"1.7","future":{"x":[1,{"y":null}]},
        "graphics":[{"graphics":[{"id":5,"vertices":[[1,1,0]]}],"id":4,"later":true,
                     "type":"GROUP","vertices":[[0,0,0],[2,2,0]]}],
        "format":"quillex-drawing"})";
    Drawing d;
    file::readDrawing(text, "sorted.qxd", d);
    const Index g = d.find(GraphicId{4});
    ASSERT_NE(g, quillex::engine::kNone);
    EXPECT_EQ(d.typeName(g), "GROUP");
    EXPECT_EQ(d.vertexCount(g), 2u);
    ASSERT_EQ(d.children(Container::graphic(g)).size(), 1u);
    // The child was read before its parent had an id or a type, and must still hang under that
    // parent.
    EXPECT_EQ(d.record(d.children(Container::graphic(g))[0]).id, GraphicId{5});
}

// Every version this build knows reads; the fixtures (all 1.0) are written back as 1.0 above.
TEST(Read, ReadsEveryMajorVersionItKnows) {
    // 1.3 and 2.9 show that a higher minor number does not stop a read. A major number that is too
    // high does: the table of bad files below has 4.0 refused.
    for (const char* version : {"1.0", "1.3", "2.0", "2.9"}) {
        SCOPED_TRACE(version);
        Drawing d;
        file::readDrawing(std::string(R"({"format":"quillex-drawing","version":")") + version +
                              R"(","graphics":[{"id":1,"vertices":[[0,0,0],[1,1,0]]}]})",
                          "versions.qxd", d);
        EXPECT_EQ(d.graphicCount(), 1u);
    }
}

// A text's format is kept value for value, in version 2.1, which a 2.0 reader reads as plain
// texts; a drawing of plain texts stays 1.0.
TEST(Write, KeepsTextFormatsAsVersion21) {
    Drawing d;
    // The drawing is written once while this text is still plain and again after it has a format.
    // The writer thus picks the version from what the drawing holds at that moment.
    const Index plain = d.addText(Container::topLevel(), "plain", {0, 0, 0}, 1, 0);
    EXPECT_TRUE(
        file::writeDrawing(d).starts_with(R"({"format":"quillex-drawing","version":"1.0")"));
    // The two formats set different fields, so a field that is dropped or mixed up with another
    // shows when whole TextFormat values are compared below.
    quillex::engine::TextFormat fit;
    fit.align = quillex::engine::TextAlign::Fit;
    fit.alignPoint = {8, 0.5, 0};
    fit.widthFactor = 0.8;
    fit.oblique = 15;
    quillex::engine::TextFormat box;
    box.baseline = quillex::engine::TextBaseline::Top;
    box.paragraphs = true;
    box.attachment = 5;
    box.referenceWidth = 10;
    box.lineSpacing = 1.5;
    box.lineSpacingStyle = 2;
    // The content itself is One\P{\H2x;two} "three": its backslashes and quotes have to be escaped
    // in the file and come back single.
    box.content = "One\\P{\\H2x;two} \"three\"";
    d.setTextFormat(plain, fit);
    // This text holds a line break, which JSON allows in a string only as an escape.
    d.setTextFormat(d.addText(Container::topLevel(), "One\ntwo", {1, 2, 0}, 1, 0), box);
    const std::string text = file::writeDrawing(d);
    EXPECT_TRUE(text.starts_with(R"({"format":"quillex-drawing","version":"2.1")"));
    Drawing back;
    file::readDrawing(text, "formats.qxd", back);
    ASSERT_EQ(back.children(Container::topLevel()).size(), 2u);
    // Children come back in the order they were added, so the first is the "fit" text and the
    // second the "box" text.
    EXPECT_EQ(back.textFormat(back.children(Container::topLevel())[0]), fit);
    EXPECT_EQ(back.textFormat(back.children(Container::topLevel())[1]), box);
    // Comparing the written text as well covers what the two format checks leave out, such as
    // positions, heights and the texts themselves.
    EXPECT_EQ(file::writeDrawing(back), text);
}

// The plain type is recognised without unescaping; strings that only begin like it are not it.
// Each graphic's type is its own, whatever the graphic before it had.
// A drawing with a block reference is written as 3.0 and reads back with it; references that
// would make far more than a file of this size holds, or nest beyond the limit, are refused
// with the place of the reference.
TEST(Read, KeepsReferencesAndRefusesThemBeyondTheBudgets) {
    // Builds a tower of blocks. B0 holds one line, and each block above it holds `each` references
    // to the block just below; one top-level reference with two columns places the highest. The
    // lines it stands for number 2 * each^(levels-1): drawing(3, 4) makes 32, drawing(8, 10) makes
    // 20 million from a file of a few kilobytes.
    const auto drawing = [](int levels, int each) {
        std::string blocks;
        for (int b = 0; b < levels; ++b) {
            blocks += std::string(b > 0 ? ",\n" : "") + "{\"name\":\"B" + std::to_string(b) +
                      "\",\"graphics\":[";
            // The lowest block has one plain line whatever `each` is, so the tower ends there. Ids
            // are 100 * b + i + 2 in the higher blocks, for instance 102 to 105 for B1 with four
            // references, and stay unique while `each` is at most 100.
            for (int i = 0; i < (b == 0 ? 1 : each); ++i)
                blocks +=
                    (i > 0 ? "," : "") +
                    (b == 0 ? std::string("{\"id\":1,\"type\":\"GRAPHIC\",\"vertices\":[[0,0,0],"
                                          "[1,0,0]]}")
                            : "{\"id\":" + std::to_string(100 * b + i + 2) +
                                  ",\"type\":\"INSERT\",\"vertices\":[[" + std::to_string(i) +
                                  ",0,0]],\"reference\":{\"block\":"
                                  "\"B" +
                                  std::to_string(b - 1) + "\"}}");
            blocks += "]}";
        }
        // "graphics" stands before "blocks", so the top-level reference names a block the reader
        // has not met yet. Names can be resolved only once the blocks are known.
        return "{\"format\":\"quillex-drawing\",\"version\":\"3.0\",\"graphics\":[{\"id\":"
               "99999,\"type\":\"INSERT\",\"vertices\":[[0,0,0]],\"reference\":{\"block\":\"B" +
               std::to_string(levels - 1) + "\",\"rotation\":0.5,\"columns\":2}}],\"blocks\":[" +
               blocks + "]}";
    };
    Drawing d;
    file::readDrawing(drawing(3, 4), "kept.qxd", d);
    const Index top = d.children(quillex::engine::Container::topLevel())[0];
    ASSERT_NE(d.reference(top), nullptr);
    // Three levels are named B0 to B2, so the top-level reference must point at B2.
    EXPECT_EQ(d.reference(top)->block, d.findBlock("B2"));
    EXPECT_EQ(d.reference(top)->columns, 2);
    // The first 44 characters are the format and the version with the comma after it; what follows
    // depends on the drawing.
    EXPECT_EQ(file::writeDrawing(d).substr(0, 44),
              R"({"format":"quillex-drawing","version":"3.0",)");
    Drawing again;
    file::readDrawing(file::writeDrawing(d), "again.qxd", again);
    EXPECT_EQ(file::writeDrawing(again), file::writeDrawing(d));
    const struct {
        std::string text, says;
    } refused[] = {{drawing(8, 10), "block references that make at most"},
                   {drawing(70, 1), "block references nested at most 64 deep"},
                   {R"({"format":"quillex-drawing","version":"3.0","graphics":[{"id":1,)"
                    R"("type":"INSERT","vertices":[[0,0,0]],"reference":{"block":"None"}}]})",
                    "expected a block named \"None\""}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.says);
        // A new drawing for each text, so what a refused read may leave behind cannot affect the
        // next one.
        Drawing bad;
        try {
            file::readDrawing(c.text, "bomb.qxd", bad);
            ADD_FAILURE() << "read without complaint";
        } catch (const file::FileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("line 1, column "), std::string::npos) << e.what();
        }
    }
}

TEST(Read, TellsThePlainTypeFromStringsThatBeginLikeIt) {
    const std::string text =
        R"({"format":"quillex-drawing","version":"1.0","graphics":[
                       {"id":1,"type" : "GRAPHIC"  ,"vertices":[[0,0,0],[1,1,0]]},
                       {"id":2,"type":"GRAPHICS","vertices":[[0,0,0],[1,1,0]]},
                       {"id":5,"vertices":[[0,0,0],[1,1,0]]},
                       {"id":3,"type":"GRAPHIC\u0053"},
                       {"id":6,"type":"GR\u0041PHIC","vertices":[[0,0,0],[1,1,0]]},
                       {"id":4,"type":"GRAPHIC\""},
                       {"id":7,"type":"GRAPHIC","vertices":[[0,0,0],[1,1,0]]}]})";
    Drawing d;
    file::readDrawing(text, "types.qxd", d);
    struct Case {
        int id;
        std::string_view type;
        std::uint32_t vertices;
    };
    // Listed in the order of the file. Graphics 3 and 4 have no vertices in the text, so a count
    // other than 0 would mean they took some from a neighbour.
    const Case cases[] = {{1, "GRAPHIC", 2},  {2, "GRAPHICS", 2}, {5, "GRAPHIC", 2},
                          {3, "GRAPHICS", 0}, {6, "GRAPHIC", 2},  {4, "GRAPHIC\"", 0},
                          {7, "GRAPHIC", 2}};
    for (const auto& c : cases) {
        const Index g = d.find(GraphicId{c.id});
        ASSERT_NE(g, quillex::engine::kNone) << c.id;
        EXPECT_EQ(d.typeName(g), c.type) << c.id;
        EXPECT_EQ(d.vertexCount(g), c.vertices) << c.id;
    }
}

// One row of the table of bad files. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores.
struct BadFile {
    const char* name;
    // A std::string and not a char pointer, because one row holds a NUL byte, at which a C string
    // would end.
    std::string text;
    // Expected in the description, after `cannot read "bad.qxd": `.
    const char* where;  // "line L, column C" or "" when no place applies
    // Looked for as a piece of the message at whatever position, so a row can give just the words
    // that matter.
    const char* what;
};

// Graphics nested one in the other, with ids from 1 on the outside to `levels` on the inside.
// deep(2) opens graphic 1, opens graphic 2 in its children, then closes both with "]}" twice; the
// last "]}" closes the top array and the document. The JSON is well formed at each depth, so only
// the depth can be refused.
std::string deep(int levels) {
    std::string s = R"({"format":"quillex-drawing","version":"1.0","graphics":[)";
    for (int i = 0; i < levels; ++i) s += R"({"id":)" + std::to_string(i + 1) + R"(,"graphics":[)";
    for (int i = 0; i < levels; ++i) s += "]}";
    return s + "]}";
}

const std::string kHead = R"({"format":"quillex-drawing","version":"1.0",)";

// Graphics 1 to n, one a line after the line of the array, then `last` on a line of its own.
std::string manyThen(int n, const std::string& last) {
    std::string s = kHead + "\"graphics\":[\n";
    // Each graphic ends in a comma, so `last` has to supply another graphic and the closing
    // brackets, unless the text is meant to be broken there.
    for (int i = 1; i <= n; ++i) s += R"({"id":)" + std::to_string(i) + "},\n";
    return s + last;
}

class Bad : public testing::TestWithParam<BadFile> {};

// Read in pieces of the usual size and of a few bytes, on one thread and with helpers: how the
// document is split, and where its graphics are read, must not change the answer.
TEST_P(Bad, FailsNamingTheFilePlaceAndExpectation) {
    const BadFile& b = GetParam();
    // Pairs of piece size and thread count. The small sizes cut through tokens, so a number, a
    // string or a multi-byte character can arrive in parts; with the usual size a short text fits
    // in one piece. The expected message is the same for all six.
    for (const auto& [pieceBytes, threads] : {std::pair{file::ReadOptions{}.pieceBytes, 1},
                                              {16, 1},
                                              {1, 1},
                                              {file::ReadOptions{}.pieceBytes, 4},
                                              {16, 4},
                                              {1, 3}}) {
        SCOPED_TRACE(testing::Message() << pieceBytes << " bytes, " << threads << " threads");
        file::ReadOptions options;
        // Set on a default ReadOptions, so the limits and the other options stay as a caller would
        // get them.
        options.pieceBytes = pieceBytes;
        options.threads = static_cast<std::size_t>(threads);
        Drawing d;
        try {
            file::readDrawing(b.text, "bad.qxd", d, options);
            // Adds a failure but does not leave the test, so the other combinations still run and
            // show whether one or all of them accept the file.
            ADD_FAILURE() << "read succeeded";
        } catch (const file::FileError& e) {
            const std::string what = e.what();
            std::string expected = "cannot read \"bad.qxd\": ";
            // With an empty place only the file's part of the message is compared, so the message
            // may still name a place without failing the row.
            if (*b.where) expected += std::string(b.where) + ": ";
            // Compares the start of the message and not just a part of it, so the place must come
            // directly after the file name.
            EXPECT_EQ(what.substr(0, expected.size()), expected) << what;
            EXPECT_NE(what.find(b.what), std::string::npos) << what;
        }
    }
}

// A place is where the faulty value starts, or the character met instead of the expected one; for
// a text cut short it is one past its end. For IdZero, the head takes 44 columns, "graphics":[ 12
// more and {"id": another 6, so the 0 is at column 63. For a short vertex it is the vertex's
// opening bracket, for a repeated property its opening brace. Property names that differ only in
// case count as the same name.
INSTANTIATE_TEST_SUITE_P(
    Table, Bad,
    testing::Values(
        BadFile{"Empty", "", "line 1, column 1", "no content"},
        BadFile{"NotJson", "hello", "line 1, column 1", "expected a value"},
        BadFile{"NotAnObject", "[1,2]", "line 1, column 1", "expected a JSON object"},
        BadFile{"NotADrawing", R"({"name":"x"})", "line 1, column 1", "not a Quillex drawing"},
        BadFile{"TruncatedInAGraphic",
                kHead + "\n\"graphics\":[{\"id\":1,\"vertices\":[[0,0,0],[1,", "line 2, column 44",
                "expected a value"},
        BadFile{"TruncatedString", kHead + "\"graphics\":[{\"type\":\"GRA", "line 1, column 69",
                "close a string"},
        BadFile{"MissingColon", kHead + "\n\"graphics\" []}", "line 2, column 12", "expected ':'"},
        BadFile{"TrailingGarbage", kHead + "\"graphics\":[]} x", "line 1, column 60",
                "expected the end of the document"},
        BadFile{"CoordinateIsAString",
                kHead + "\n\"graphics\":[\n  {\"id\":1,\"vertices\":[[0,\"a\",0]]}]}",
                "line 3, column 26", "expected a number for a vertex coordinate"},
        BadFile{"VertexTooShort", kHead + "\"graphics\":[{\"vertices\":[[0,0]]}]}",
                "line 1, column 70", "expected a vertex"},
        BadFile{"IdNotAnInteger", kHead + "\"graphics\":[{\"id\":1.5}]}", "line 1, column 63",
                "expected a graphic id"},
        BadFile{"IdZero", kHead + "\"graphics\":[{\"id\":0}]}", "line 1, column 63",
                "expected a graphic id"},
        BadFile{"IdTwice", kHead + "\"graphics\":[{\"id\":2},{\"id\":2}]}", "line 1, column 72",
                "2 appears twice"},
        BadFile{"I2OutOfRange", kHead + R"("properties":[{"name":"A","type":"I2","value":40000}]})",
                "line 1, column 91", "expected a 16-bit integer"},
        BadFile{"UnknownPropertyType",
                kHead + R"("properties":[{"name":"A","type":"Date","value":1}]})",
                "line 1, column 78", "expected a property type"},
        BadFile{
            "PropertyTwice",
            kHead +
                R"("properties":[{"name":"A","type":"I2","value":1},{"name":"a","type":"I2","value":1}]})",
            "line 1, column 94", "a name appears twice"},
        BadFile{"GraphicsNotArray", kHead + "\"graphics\":{}}", "line 1, column 56",
                "expected \"graphics\" to be an array"},
        BadFile{"AbsurdCount", kHead + "\"counts\":{\"graphics\":99999999999999}}",
                "line 1, column 66", "expected at most"},
        BadFile{"CountBeyondFileSize", kHead + "\"counts\":{\"vertices\":1000000}}",
                "line 1, column 66", "that a file of this size can hold"},
        BadFile{"DeepNesting", deep(100), "", "levels of"},
        BadFile{"DeepJsonInUnknownField",
                kHead + "\"x\":" + std::string(3000, '[') + std::string(3000, ']') + "}", "",
                "levels of nesting"},
        BadFile{"InvalidUtf8InString",
                kHead + "\"properties\":[{\"name\":\"A\xff\",\"type\":\"Empty\"}]}",
                "line 1, column 69", "invalid UTF-8"},
        BadFile{"InvalidUtf8OutsideStrings", kHead + "\xc3\x28}", "line 1, column 45", "expected"},
        BadFile{"NulByte", kHead + std::string("\0", 1) + "}", "line 1, column 45", "NUL"},
        BadFile{"BadEscapeInUnknownField", kHead + "\"x\":\"\\q\"}", "line 1, column 50", "escape"},
        BadFile{"NewerMajorVersion", R"({"format":"quillex-drawing","version":"4.0"})",
                "line 1, column 39", "written in format version 4.0 by a newer program"},
        BadFile{"VersionNotText", R"({"format":"quillex-drawing","version":1})",
                "line 1, column 39", "expected the version as a string"},
        // Found by fuzzing: the grammar check's own stack (rapidjson) on a broken member.
        BadFile{"CountsMissingColon", kHead + "\"counts\":{\"graphics\"-:5}}", "line 1, column 65",
                "expected ':'"},
        // Found by fuzzing: a graphic whose children come before its id, with a broken member
        // after them, left the reader on an unusable iterator.
        BadFile{"ChildrenFirstThenBrokenId",
                kHead + "\"graphics\":[{\"graphics\":[{\"rd\":0}],\"id\"241}]}",
                "line 1, column 84", "expected ':'"},
        // Found by fuzzing: the grammar check converted this zero with undefined behaviour.
        BadFile{"LongZeroBeforeAFault",
                kHead + "\"x\":0.0000000000000000000000000000000000000000e5 x}",
                "line 1, column 94", "expected ',' or '}'"},
        // One leading byte-order mark is skipped, and columns count after it; a second is
        // not JSON.
        BadFile{"ByteOrderMarkThenTrailingGarbage", "\xEF\xBB\xBF" + kHead + "\"graphics\":[]} x",
                "line 1, column 60", "expected the end of the document"},
        BadFile{"TwoByteOrderMarks", "\xEF\xBB\xBF\xEF\xBB\xBF" + kHead + "\"graphics\":[]}",
                "line 1, column 1", "expected"},
        BadFile{"HugeNumber", kHead + "\"graphics\":[{\"vertices\":[[1e999,0,0]]}]}",
                "line 1, column 71", "expected a number"},
        // Faults far into the graphics, after many runs, and before a later one.
        BadFile{"IdTwiceFarApart", manyThen(300, R"({"id":17}]})"), "line 302, column 7",
                "17 appears twice"},
        BadFile{"ChildIdTwiceFarApart",
                manyThen(300, R"({"id":301,"graphics":[{"id":302},{"id":3}]}]})"),
                "line 302, column 40", "3 appears twice"},
        BadFile{"TruncatedFarIn", manyThen(300, R"({"id":301,"vertices":[[0,)"),
                "line 302, column 26", "expected a value"},
        BadFile{"StyleBeyondTheStylesFarIn",
                R"({"format":"quillex-drawing","version":"2.0","styles":[{},{"visible":false}],)" +
                    manyThen(300, R"({"id":301,"style":3}]})").substr(kHead.size()),
                "line 302, column 19", "expected a style"},
        BadFile{"TextAlignmentOutOfRange",
                kHead + "\"graphics\":[{\"type\":\"TEXT\",\"textFormat\":{\"align\":6}}]}",
                "line 1, column 94", "expected the text's alignment as an integer from 0 to 5"},
        BadFile{"TextWidthFactorZero",
                kHead + "\"graphics\":[{\"type\":\"TEXT\",\"textFormat\":{\"widthFactor\":0}}]}",
                "", "width factor must be above 0"},
        // A fill whose edges would take vertices the graphic does not have.
        BadFile{"FillEdgesBeyondItsVertices",
                kHead +
                    R"("graphics":[{"vertices":[[0,0,0]],"curve":{"kind":"fill","fill":)"
                    R"({"kind":"hatch","paths":[{"edges":[{"kind":"polyline","points":4}]}]}}}]})",
                "line 1, column 57", "expected the fill's edges to take the graphic's vertices"},
        BadFile{"FillWithoutItsValues",
                kHead + R"("graphics":[{"vertices":[[0,0,0]],"curve":{"kind":"fill"}}]})",
                "line 1, column 87", "expected the fill's \"fill\""}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Read, RefusesStringsAndCountsBeyondTheLimits) {
    file::ReadOptions options;
    // The property name below has 10 bytes, two more than allowed. The second read uses the same
    // options and must still get as far as its third graphic, so the 15-byte format name in the
    // head is not refused by this limit.
    options.limits.maxStringBytes = 8;
    options.limits.maxGraphics = 2;
    Drawing d;
    EXPECT_THROW(
        file::readDrawing(kHead + R"("properties":[{"name":"ABCDEFGHIJ","type":"Empty"}]})", "x", d,
                          options),
        file::FileError);
    // A second drawing, since the first one has been through a read that failed.
    Drawing e;
    try {
        file::readDrawing(kHead + R"("graphics":[{},{},{}]})", "x", e, options);
        FAIL();
    } catch (const file::FileError& err) {
        // The three empty graphics are valid by themselves; it is the third that goes over the
        // limit of 2. The message has to give the limit that was set, not a built-in one.
        EXPECT_NE(std::string(err.what()).find("at most 2 graphics"), std::string::npos);
    }
}

TEST(Read, CancelsFromTheProgressCallback) {
    std::string text = kHead + "\"graphics\":[";
    // Each graphic takes 31 bytes with its comma, about 1.2 MB together. In pieces of 64 KiB that
    // is some 19 pieces, enough for the read to be stopped well before its end.
    for (int i = 1; i <= 40000; ++i)
        text += (i > 1 ? "," : "") + std::string("{\"vertices\":[[0,0,0],[1,1,0]]}");
    text += "]}";
    for (const std::size_t threads : {1, 4}) {
        SCOPED_TRACE(threads);
        // A plain int changed by the callback, also when the read has four threads, so the test
        // relies on the callback not being run by two threads at once.
        int calls = 0;
        file::ReadOptions options;
        options.pieceBytes = 64 * 1024;
        options.threads = threads;
        options.progress = [&](std::int64_t done, std::int64_t total) {
            EXPECT_LE(done, total);
            // True on the first call and false on the second: false is what asks the reader to
            // stop.
            return ++calls < 2;
        };
        Drawing d;
        EXPECT_THROW(file::readDrawing(text, "big.qxd", d, options), file::Cancelled);
        // Exactly two calls: once the callback has said no, it must not be asked again, with
        // helper threads or without.
        EXPECT_EQ(calls, 2);
        // A read that only looked at the answer after taking in the whole text would have all
        // 40000 graphics here.
        EXPECT_LT(d.graphicCount(), 40000u);
    }
    // The thread's callback serves reads that are given none.
    int threadCalls = 0;
    // Returns the callback that was set before, which is put back below. That matters because this
    // one refers to a local variable: left in place, it would be called by later reads on this
    // thread after the variable is gone.
    const auto previous = file::setThreadProgress([&](std::int64_t, std::int64_t) {
        ++threadCalls;
        return true;
    });
    Drawing e;
    // Called without options, so the read has no callback of its own and falls back to the
    // thread's.
    file::readDrawing(text, "big.qxd", e);
    file::setThreadProgress(previous);
    EXPECT_GT(threadCalls, 0);
    EXPECT_EQ(e.graphicCount(), 40000u);
}

// A drawing of every kind of graphic, many of them, in the writer's form.
std::string variedDrawing() {
    // Starts from the fixture, so its blocks, parametric graphics and unusual numbers are in the
    // text too. The loop then adds 600 top-level graphics of each of five kinds, interleaved, so
    // neighbours in the text differ and a run of graphics holds a mix.
    Drawing d;
    file::readDrawing(
        readFile(fs::path(QXD_SOURCE_DIR) / "quillex/file/tests/fixtures/everything.qxd"),
        "everything.qxd", d);
    for (int i = 0; i < 3000; ++i) {
        // Multiples of 0.37 and 0.001 mostly have no exact double, so they are written with many
        // digits and a number is likely to be cut when the text is read in small pieces.
        const double x = i * 0.37, y = (i % 101) * 1e-3;
        switch (i % 5) {
            case 0:
                d.addLine(Container::topLevel(), {x, y, 0}, {x + 1, y - 1, -0.0});
                break;
            case 1: {
                const Index g = d.addGraphic(Container::topLevel(), "GRAPHIC");
                // Gives 0 to 6 vertices, including graphics with none at all (i = 21, for
                // example). The flags follow k and so run from 0 to 5.
                for (int k = 0; k < i % 7; ++k)
                    d.addVertex(g, {x + k, y * k, 1e300}, static_cast<std::uint8_t>(k % 32));
                break;
            }
            case 2:
                d.addText(Container::topLevel(), "t\"" + std::to_string(i), {x, y, 0}, 2.5, 0.1);
                break;
            case 3: {
                // A group in a group with a line inside: children two levels down have to find the
                // right parent again when the graphics are read in separate runs.
                const Index group = d.addGraphic(Container::topLevel(), "GROUP");
                const Index inner = d.addGraphic(Container::graphic(group), "GROUP");
                d.addLine(Container::graphic(inner), {x, 0, 0}, {0, x, 0});
                // The group's index is used again after two more graphics were added below it, so
                // an Index has to stay good while the drawing grows.
                d.graphicProperties(group).set("N", Value::i4(i));
                break;
            }
            case 4:
                // The strings are 4 to 49 characters long, in steps of 5, so their ends fall at
                // varying places within a piece.
                d.graphicProperties(d.addLine(Container::topLevel(), {x, x, x}, {y, y, y}))
                    .set("Name", Value::string(std::string(i % 50, 'z')));
                break;
        }
    }
    return file::writeDrawing(d);
}

// A drawing read in pieces, down to a byte at a time, is the drawing read whole: every graphic,
// vertex and property, in writer order and with the header after the graphics.
TEST(Read, InPiecesGivesTheDrawingReadWhole) {
    const std::string varied = variedDrawing();
    // Cuts off the format and the version, which the writer puts first, and starts the object
    // again at "counts". The two are added back at the end below, which makes a text with the same
    // content but the header last.
    const std::string headerLast = "{" + varied.substr(varied.find("\"counts\""));
    // The writer ends its text with a line break. The next line cuts at the last closing brace,
    // which drops that brace and the line break after it.
    ASSERT_EQ(headerLast.back(), '\n');
    const std::string sortedKeys = headerLast.substr(0, headerLast.rfind('}')) +
                                   R"(,"version":"1.0","format":"quillex-drawing"})";
    for (const std::string* text : {&varied, &sortedKeys}) {
        Drawing whole;
        file::ReadOptions all;
        // Twice the size of the text, so the whole of it fits in one piece and serves as the
        // reference for the split reads.
        all.pieceBytes = text->size() * 2;
        file::readDrawing(*text, "whole.qxd", whole, all);
        // Both texts must come out as `varied`: the order of keys in the file read does not reach
        // the writer, which uses its own.
        EXPECT_EQ(file::writeDrawing(whole), varied);
        for (const std::size_t pieceBytes :
             {std::size_t{1}, std::size_t{7}, std::size_t{300}, std::size_t{64 * 1024}}) {
            SCOPED_TRACE(pieceBytes);
            file::ReadOptions options;
            options.pieceBytes = pieceBytes;
            Drawing pieces;
            file::readDrawing(*text, "pieces.qxd", pieces, options);
            // The counts are compared first because they give a short message; a difference
            // between the two long texts is much harder to read.
            EXPECT_EQ(pieces.graphicCount(), whole.graphicCount());
            EXPECT_EQ(file::writeDrawing(pieces), varied);
        }
    }
}

// Graphics read on helper threads are the graphics read on one, in the same order with the same
// ids, styles, texts, curves and children, however the graphics are split into runs.
TEST(Read, OnHelperThreadsGivesTheDrawingReadOnOne) {
    // The made-up drawing has the many graphics needed for many runs; the files add curves, tables
    // and styles that it may not have in number.
    std::vector<std::pair<std::string, std::string>> texts{{"varied", variedDrawing()}};
    for (const char* name :
         {"quillex/file/tests/fixtures/everything.qxd", "quillex/file/tests/fixtures/curves.qxd",
          "quillex/file/tests/fixtures/tables.qxd", "samples/model.qxd"})
        texts.emplace_back(name, readFile(fs::path(QXD_SOURCE_DIR) / name));
    for (const auto& [name, text] : texts) {
        SCOPED_TRACE(name);
        file::ReadOptions one;
        one.threads = 1;
        Drawing expected;
        file::readDrawing(text, name, expected, one);
        // The one-thread result is the measure here, not the text itself, so this test is about
        // threads alone and the round trip is left to the tests above.
        const std::string written = file::writeDrawing(expected);
        // Small pieces on purpose: with the default size a short file might be a single run, with
        // nothing to share among the threads.
        for (const std::size_t pieceBytes : {std::size_t{1}, std::size_t{300}, std::size_t{4096}})
            for (const std::size_t threads : {2, 5}) {
                SCOPED_TRACE(testing::Message() << pieceBytes << " bytes, " << threads);
                file::ReadOptions options;
                options.pieceBytes = pieceBytes;
                options.threads = threads;
                Drawing d;
                file::readDrawing(text, name, d, options);
                // These count what the drawing stores, so records or vertices left over from
                // joining the runs are noticed even if the written text does not show them.
                EXPECT_EQ(d.records().size(), expected.records().size());
                EXPECT_EQ(d.vertexPositions().size(), expected.vertexPositions().size());
                EXPECT_EQ(file::writeDrawing(d), written);
            }
    }
}

// Which fault a broken file is refused for depends on how it is split (the splitter meets
// broken JSON before the reader reads the runs ahead of it), never on where the runs are read.
TEST(Read, OnHelperThreadsFailsWhereOneThreadDoes) {
    // The first text has two faults, a vertex with two numbers and, later, an id cut off. The
    // second repeats id 7 and then ends too early. The third has sound graphics and an extra x
    // after the end. The fourth has a second "graphics" array that uses id 7 again.
    const std::string texts[] = {
        manyThen(200, "{\"vertices\":[[0,0]]},\n{\"id\":500},\n{\"id\":"),
        manyThen(300, "{\"id\":7},\n{\"id\":301,\"vertices\":[[0,0,0],[1,"),
        manyThen(300, "{\"id\":301,\"vertices\":[[0,0,0],[1,1,1]]}] x"),
        manyThen(300, "{\"id\":301}],\n\"graphics\":[{\"id\":7}]}"),
    };
    // Gives the failure as one string: the message, then line and column from the exception's own
    // accessors, so a place that is right in the text but wrong in the fields differs too. A read
    // that succeeds gives "read".
    auto failure = [](const std::string& text, std::size_t pieceBytes, std::size_t threads) {
        file::ReadOptions options;
        options.pieceBytes = pieceBytes;
        options.threads = threads;
        Drawing d;
        try {
            file::readDrawing(text, "bad.qxd", d, options);
        } catch (const file::FileError& e) {
            return std::string(e.what()) + " @" + std::to_string(e.line()) + ":" +
                   std::to_string(e.column());
        }
        return std::string("read");
    };
    for (const std::string& text : texts)
        for (const std::size_t pieceBytes :
             {std::size_t{1}, std::size_t{16}, std::size_t{300}, file::ReadOptions{}.pieceBytes}) {
            SCOPED_TRACE(testing::Message() << text.substr(text.size() - 30) << ", " << pieceBytes);
            // Worked out anew for each piece size, because with two faults in a text the one
            // reported may change with the size. What must not change it is the number of threads,
            // compared below.
            const std::string expected = failure(text, pieceBytes, 1);
            // Without this the test would pass if the text were accepted on one thread and on
            // several alike.
            EXPECT_NE(expected, "read");
            for (const std::size_t threads : {2, 4})
                EXPECT_EQ(failure(text, pieceBytes, threads), expected) << threads << " threads";
        }
}

class Files : public testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's
        // directory. Within one process the tests take turns: the directory is made before each
        // and removed with its contents after it, so a test starts with an empty one.
        dir = fs::temp_directory_path() / ("qxd_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(Files, MissingFileNamesThePathAndTheReason) {
    Drawing d;
    const std::string path = (dir / "none.qxd").string();
    try {
        file::readDrawingFile(path, d);
        FAIL();
    } catch (const file::FileError& e) {
        // The whole message is compared: the path as it was given, then the system's own words for
        // the error.
        EXPECT_EQ(std::string(e.what()), "cannot read \"" + path + "\": No such file or directory");
    }
    // On Linux a directory can be opened for reading and fails only when it is read, so a check of
    // the open alone would not catch this case.
    EXPECT_THROW(file::readDrawingFile(dir.string(), d), file::FileError);
}

TEST_F(Files, ALeadingByteOrderMarkIsSkipped) {
    const std::string text =
        "\xEF\xBB\xBF" + kHead + R"("graphics":[{"id":7,"vertices":[[0,0,0],[1,2,3]]}]})";
    const std::string path = (dir / "bom.qxd").string();
    writeFile(path, text);
    // Read once from the file and once from memory, since the mark has to be skipped on both ways
    // in.
    Drawing fromFile, fromBytes;
    file::readDrawingFile(path, fromFile);
    file::readDrawing(text, "bom.qxd", fromBytes);
    for (const Drawing* d : {&fromFile, &fromBytes}) {
        const Index g = d->find(GraphicId{7});
        ASSERT_NE(g, quillex::engine::kNone);
        EXPECT_EQ(d->vertex(g, 1), (quillex::engine::Point3{1, 2, 3}));
    }
}

// Resident memory of this process and its peak since the last reset, from /proc/self/status.
struct Resident {
    // Both in bytes. They stay 0 if the line is not found in the status file.
    long now = 0, peak = 0;
};
Resident resident() {
    Resident r;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // "VmRSS:" has six characters. std::stol skips the blanks after it and stops at the unit,
        // which is kB, hence the factor of 1024.
        if (line.starts_with("VmRSS:")) r.now = std::stol(line.substr(6)) * 1024;
        if (line.starts_with("VmHWM:")) r.peak = std::stol(line.substr(6)) * 1024;
    }
    return r;
}

// A 2 GiB file that is almost all hole (zeros the disk does not hold) is refused at its first
// zero, having cost memory for what was read, not for what the file claims.
TEST_F(Files, AHugeSparseFileIsRefusedWithoutMemoryForItsSize) {
    // The cast comes before the shift because 2 << 30 does not fit in a 32-bit int. The bound
    // below is 64 MiB, a thirty-second of this size, so a buffer made for the whole file goes over
    // it clearly.
    constexpr off_t kSize = off_t{2} << 30;
    constexpr long kBound = 64L << 20;
    struct Case {
        const char* name;
        std::string head;
        const char* where;
    };
    const Case cases[] = {
        {"all hole", "", "line 1, column 1"},
        {"a drawing's start, then hole", kHead + "\n\"graphics\":[{\"id\":1,", "line 2, column 21"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / "sparse.qxd").string();
        writeFile(path, c.head);
        // Makes the file longer without writing to it: the added part reads as zeros and takes up
        // no disk blocks.
        ASSERT_EQ(::truncate(path.c_str(), kSize), 0);
        {
            // The stream is in a block of its own so that it is closed, and its buffer flushed,
            // before the measurement below. Otherwise the peak could still include what earlier
            // tests used.
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5";  // the peak starts over from what is resident now
        }
        const Resident before = resident();
        Drawing d;
        try {
            file::readDrawingFile(path, d);
            ADD_FAILURE() << "read succeeded";
        } catch (const file::FileError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(std::string(c.where) + ": expected text, found a NUL byte"),
                      std::string::npos)
                << what;
        }
        const Resident after = resident();
        // The later peak is compared with the memory in use before the read, so memory that was
        // taken and given back during the read counts as well.
        EXPECT_LT(after.peak - before.now, kBound)
            << "the peak grew by " << (after.peak - before.now) / 1024 << " KiB";
        fs::remove(path);
    }
}

// The generator of large drawings writes the format by hand: what it writes reads back as the
// lines it was asked for, each starting in the square and at most the length given, and the
// writer writes them back the same.
TEST_F(Files, TheGeneratorsDrawingsReadBack) {
    const std::string path = (dir / "generated.qxd").string();
    // QXDGEN is the generator's path, set by the build. The fixed seed makes a failure repeatable.
    const std::string command =
        std::string(QXDGEN) + " --lines 2500 --extent 50 --length 2 --seed 9 " + path;
    ASSERT_EQ(std::system(command.c_str()), 0);
    Drawing d;
    file::readDrawingFile(path, d);
    // Asserted, since the loop below would simply pass if the drawing had no graphics.
    ASSERT_EQ(d.graphicCount(), 2500u);
    EXPECT_EQ(d.properties().get("TileMode")->value, Value::i2(1));
    std::int32_t id = 0;
    for (const Index g : d.children(Container::topLevel())) {
        // The ids must be 1 to 2500 in the order of the children, so a missing, repeated or
        // misplaced line is noticed at once.
        EXPECT_EQ(d.record(g).id, GraphicId{++id});
        EXPECT_EQ(d.typeName(g), "GRAPHIC");
        ASSERT_EQ(d.vertexCount(g), 2u);
        const auto a = d.vertex(g, 0), b = d.vertex(g, 1);
        EXPECT_TRUE(a.x >= 0 && a.x < 50 && a.y >= 0 && a.y < 50) << a.x << ", " << a.y;
        // An end may lie 1 away from the start on each axis, half of the --length of 2, plus
        // 1/1024 of slack. The line is then at most about 1.42 long, within the length asked for.
        EXPECT_LE(std::abs(b.x - a.x), 1 + 1.0 / 1024);
        EXPECT_LE(std::abs(b.y - a.y), 1 + 1.0 / 1024);
    }
    Drawing again;
    file::readDrawing(file::writeDrawing(d), "again.qxd", again);
    EXPECT_EQ(file::writeDrawing(again), file::writeDrawing(d));
}

// A drawing of a million graphics (lines, polylines with bulges, circles, arcs, texts), read
// from its file on as many threads as it is worth, is the one read on one thread.
TEST_F(Files, AMillionGraphicsReadOnThreadsAsOnOne) {
    const std::string path = (dir / "million.qxd").string();
    ASSERT_EQ(
        std::system((std::string(QXDGEN) + " --mixed --lines 1000000 --seed 3 " + path).c_str()),
        0);
    file::ReadOptions one, threads;
    one.threads = 1;
    // Off for both reads, so that the thread count is the one option in which they differ.
    one.preparePicking = threads.preparePicking = false;
    threads.threads = 8;
    Drawing expected, d;
    file::readDrawingFile(path, expected, one);
    file::readDrawingFile(path, d, threads);
    // Checked before the texts are compared: two reads that both came out short in the same way
    // would otherwise agree.
    ASSERT_EQ(d.graphicCount(), 1'000'000u);
    EXPECT_EQ(file::writeDrawing(d), file::writeDrawing(expected));
}

TEST_F(Files, AFifoIsRefusedWithoutWaiting) {
    const std::string path = (dir / "pipe.qxd").string();
    // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody
    // does here. A reader that opens the path in the plain blocking way would hang this test and
    // not fail it.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    Drawing d;
    EXPECT_THROW(file::readDrawingFile(path, d), file::FileError);
}

TEST_F(Files, WritesByReplacingTheFileWholeAndReadsItBack) {
    Drawing d;
    d.properties().set("TileMode", Value::i2(0));
    d.addLine(Container::topLevel(), {0, 0, 0}, {3, 4, 0});
    const std::string path = (dir / "a.qxd").string();
    // There has to be a file to replace, so that the inode numbers before and after the save can
    // be compared.
    writeFile(path, "old");
    const auto before = fs::status(path);
    struct stat st1 {};
    ::stat(path.c_str(), &st1);
    file::writeDrawingFile(d, path);
    struct stat st2 {};
    ::stat(path.c_str(), &st2);
    // Writing into the existing file would keep its inode. A different one shows that the new
    // drawing was made as a separate file and then took over the name, so the old content is never
    // half overwritten.
    EXPECT_NE(st1.st_ino, st2.st_ino) << "a new file renamed over the old one";
    Drawing back;
    file::readDrawingFile(path, back);
    // The title is the last part of the path, and path() the whole of it as it was given to the
    // reader.
    EXPECT_EQ(back.title(), "a.qxd");
    EXPECT_EQ(back.path(), path);
    EXPECT_EQ(back.graphicCount(), 1u);
    EXPECT_EQ(back.properties().get("TileMode")->value, Value::i2(0));
    EXPECT_EQ(file::writeDrawing(back), file::writeDrawing(d));
    (void)before;

    // A write that cannot happen leaves no trace and says why.
    try {
        // The directory "missing" does not exist, and the save must report that rather than create
        // it.
        file::writeDrawingFile(d, (dir / "missing" / "b.qxd").string());
        FAIL();
    } catch (const file::FileError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot write"), std::string::npos);
    }
}

// A disk that fills during a small save: the save fails naming the file and the reason, and the
// drawing already there stays as it was.
TEST_F(Files, AFullDiskFailsTheSaveAndKeepsTheOldDrawing) {
    Drawing d;
    d.addLine(Container::topLevel(), {0, 0, 0}, {3, 4, 0});
    const std::string path = (dir / "a.qxd").string();
    writeFile(path, "the old drawing");
    // No file may grow beyond 64 bytes while the function runs. The drawing needs more, as its
    // format and version alone take 44, so the write fails partway with EFBIG. The outcome is
    // passed out as a number, explained in the message of the check below.
    const int status = safewrite::testing::runWithFileSizeLimit(64, [&] {
        try {
            file::writeDrawingFile(d, path);
            return 1;
        } catch (const file::FileError& e) {
            const std::string what = e.what();
            // The message has to hold both the path the user asked for and the system's text for
            // the error; with one of them missing the result is 2.
            return what.find(path) != std::string::npos &&
                           what.find(std::strerror(EFBIG)) != std::string::npos
                       ? 0
                       : 2;
        }
    });
    EXPECT_EQ(status, 0) << "1: the save reported success, 2: the error did not say what and why";
    EXPECT_EQ(readFile(path), "the old drawing");
    // One entry is left in the directory, the old drawing: a temporary file begun for the failed
    // save must have been removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
