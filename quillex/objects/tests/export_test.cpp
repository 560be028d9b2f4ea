// Drawing.Export: the drawing's extents as the renderer draws them, into a file that readers of
// its kind accept, replaced whole or not at all.

#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "automation/ref.h"
#include "objecttesting.h"
#include "quillex/objects/host.h"
#include "testsupport/files.h"
#include "testsupport/programrun.h"
#include "testsupport/qtapp.h"

using automation::Error;
using automation::Ref;

namespace {

namespace fs = std::filesystem;

using objecttesting::get;

// Gives each test an empty folder and a drawing with a line and a text. The members are built in
// the order they are declared, so app must stay ahead of drawing, whose initializer uses it.
class Export : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::widgetApplication();  // texts are laid out with the system's fonts
        dir = fs::path(std::getenv("HOME")) / "export_test";
        // Leftovers of an earlier run would upset the count of files that one test makes at its
        // end.
        fs::remove_all(dir);
        fs::create_directories(dir);
        const Ref graphics = get(drawing, "Graphics");
        // Twice as wide as high.
        graphics.call("AddLineSingle", 0.0, 0.0, 0.0, 200.0, 100.0, 0.0);
        graphics.call("AddText", u"Exported", 10.0, 50.0, 0.0, 8.0);
    }
    std::u16string name(const char* file) const {
        return automation::toUtf16((dir / file).string());
    }

    fs::path dir;
    Ref app{quillex::objects::createApplication()};
    Ref drawing{Ref(app.get("Drawings")).call("Add")};
};

// pdfinfo's "Page size: W x H pts", as "WxH".
std::string pdfPageSize(const fs::path& file) {
    const testsupport::ProgramRun run =
        testsupport::runProgram("pdfinfo", {QString::fromStdString(file.string())});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // If the pattern does not match, the whole output is returned, so the failed comparison shows
    // what pdfinfo printed.
    const auto m = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)").match(run.out);
    return m.hasMatch() ? (m.captured(1) + "x" + m.captured(2)).toStdString()
                        : run.out.toStdString();
}

TEST_F(Export, WritesTheKindItsNameSaysInTheSizeAsked) {
    drawing.call("Export", name("a.pdf"), 400, 300);
    EXPECT_EQ(pdfPageSize(dir / "a.pdf"), "400x300");
    // One side given: the other follows the drawing's shape (with the host's margin).
    drawing.call("Export", name("wide.PDF"), 600);
    const std::string wide = pdfPageSize(dir / "wide.PDF");
    EXPECT_TRUE(wide.starts_with("600x")) << wide;
    // Skips "600x" to read the height. The line alone is twice as wide as high, which would give
    // 300; the bound of 400 leaves room for the margin.
    EXPECT_LT(std::stod(wide.substr(4)), 400) << wide;

    drawing.call("Export", name("a.png"), 320);
    const QImage png(QString::fromStdString((dir / "a.png").string()));
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.width(), 320);
    // By the same shape 320 would give about 160, plus the margin.
    EXPECT_LT(png.height(), 220);
    // Something is drawn: not every pixel is the white background.
    bool inked = false;
    for (int y = 0; y < png.height() && !inked; ++y)
        for (int x = 0; x < png.width() && !inked; ++x) inked = png.pixel(x, y) != 0xffffffffu;
    EXPECT_TRUE(inked);

    drawing.call("Export", name("a.svg"));
    const std::string svg = testsupport::readFile(dir / "a.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    // The word must be found as text in the SVG, so text drawn as bare outlines would fail here.
    EXPECT_NE(svg.find("Exported"), std::string::npos);
}

TEST_F(Export, RefusesWhatItCannotMakeAndKeepsTheOldFile) {
    testsupport::writeFile(dir / "kept.pdf", "old");
    // Three of the cases aim at kept.pdf, each with a bad size, to show that a refusal comes
    // before the existing file is touched.
    const struct {
        const char* why;
        std::function<void()> call;
    } cases[] = {
        {"no picture kind", [&] { drawing.call("Export", name("a.dxf")); }},
        {"no name", [&] { drawing.call("Export", u""); }},
        {"a negative side", [&] { drawing.call("Export", name("kept.pdf"), -5); }},
        {"a side too large", [&] { drawing.call("Export", name("kept.pdf"), 100, 20000); }},
        {"a height without a width", [&] { drawing.call("Export", name("kept.pdf"), 0, 100); }},
        {"a folder that is not there", [&] { drawing.call("Export", name("no/a.pdf")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        try {
            c.call();
            ADD_FAILURE() << "exported";
        } catch (const Error& e) {
            // rfind with position 0 tests the start: the message must open with the member's name.
            EXPECT_EQ(e.description().rfind("Drawing.Export: ", 0), 0u) << e.description();
        }
    }
    EXPECT_EQ(testsupport::readFile(dir / "kept.pdf"), "old");
    // The missing folder must not be created on the way to the error.
    EXPECT_FALSE(fs::exists(dir / "no"));
    // One entry means kept.pdf alone, so neither a half-written export nor a.dxf exists.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "a temporary was left behind";
}

}  // namespace
