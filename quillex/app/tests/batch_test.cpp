// quillex --convert and --render as whole processes: pictures whose drawn pixels are where the
// drawing's points fall, conversions that keep the drawing, and failures that write nothing.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
#include <QThread>
#include <QXmlStreamReader>
#include <csignal>
#include <filesystem>
#include <regex>

#include "testsupport/files.h"
#include "testsupport/programrun.h"

namespace {

namespace fs = std::filesystem;

using testsupport::ProgramRun;
using testsupport::readFile;
using testsupport::writeFile;

ProgramRun quillex(const QStringList& arguments) {
    return testsupport::runProgram(QStringLiteral(QUILLEX_PROGRAM), arguments);
}

QString q(const fs::path& p) {
    return QString::fromStdString(p.string());
}

class Batch : public testing::Test {
  protected:
    void SetUp() override {
        dir = fs::path(std::getenv("HOME")) / "batch_test";
        fs::remove_all(dir);
        fs::create_directories(dir);
        // One line from (0, 0) to (100, 50), as DXF.
        writeFile(dir / "line.dxf",
                  "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n"
                  "30\n0\n11\n100\n21\n50\n31\n0\n0\nENDSEC\n0\nEOF\n");
    }
    fs::path dir;
};

bool dark(const QImage& image, int x, int y) {
    // Within a pixel of the spot: lines are one pixel wide and may fall either side.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (qGray(image.pixel(x + dx, y + dy)) < 128) return true;
    return false;
}

// The line's ends and middle where the view puts them: the extents (100 x 50) with a margin of
// a tenth of the larger half (5 units) on each side, 220 pixels wide: 2 pixels per unit, so the
// picture is 120 high, (0, 0) at pixel (10, 110) and (100, 50) at (210, 10).
void expectTheLine(const QImage& image) {
    ASSERT_EQ(image.size(), QSize(220, 120));
    EXPECT_TRUE(dark(image, 10, 110));
    EXPECT_TRUE(dark(image, 110, 60));
    EXPECT_TRUE(dark(image, 209, 11));
    for (const QPoint off : {QPoint(110, 20), QPoint(30, 60), QPoint(200, 100)})
        EXPECT_FALSE(dark(image, off.x(), off.y())) << off.x() << "," << off.y();
}

TEST_F(Batch, RenderPutsTheDrawingWhereItsPointsFall) {
    for (const char* kind : {"png", "svg"}) {
        SCOPED_TRACE(kind);
        const fs::path out = dir / (std::string("line.") + kind);
        const ProgramRun r = quillex({"--render", q(dir / "line.dxf"), q(out), "--size", "220"});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        QImage image;
        if (std::string(kind) == "png") {
            image.load(q(out));
        } else {
            QSvgRenderer svg(q(out));
            ASSERT_TRUE(svg.isValid());
            EXPECT_EQ(svg.viewBox(), QRect(0, 0, 220, 120));
            image = QImage(svg.viewBox().size(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            svg.render(&p);
        }
        expectTheLine(image);
    }
    const ProgramRun pdf = quillex({"--render", q(dir / "line.dxf"), q(dir / "line.pdf")});
    ASSERT_EQ(pdf.status, 0) << pdf.err.toStdString();
    EXPECT_TRUE(readFile(dir / "line.pdf").starts_with("%PDF-"));
}

TEST_F(Batch, RenderTakesItsColoursSizeAndArea) {
    const fs::path out = dir / "options.png";
    const ProgramRun r =
        quillex({"--render", q(dir / "line.dxf"), q(out), "--size", "100x100", "--background",
                 "#102030", "--foreground", "yellow", "--area", "0,0,100,100"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QImage image(q(out));
    ASSERT_EQ(image.size(), QSize(100, 100));
    EXPECT_EQ(image.pixel(99, 0), qRgb(0x10, 0x20, 0x30));
    // The area is shown exactly: (50, 25) of the line at pixel (50, 75).
    bool yellow = false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            yellow = yellow || image.pixel(50 + dx, 75 + dy) == qRgb(255, 255, 0);
    EXPECT_TRUE(yellow);
}

// Without a foreground, the line is drawn as colour 7 is: black on a light background, white
// on a dark one; the background is exactly the one asked for. Without a background the
// picture is the one white and black always made, byte for byte.
TEST_F(Batch, TheLineStandsOutFromTheBackground) {
    const struct {
        const char* background;  // none: not given
        QRgb paper;
        QRgb ink;
    } cases[] = {
        {nullptr, qRgb(255, 255, 255), qRgb(0, 0, 0)},
        {"white", qRgb(255, 255, 255), qRgb(0, 0, 0)},
        {"BLACK", qRgb(0, 0, 0), qRgb(255, 255, 255)},
        {"#204060", qRgb(0x20, 0x40, 0x60), qRgb(255, 255, 255)},
        {"#f0e0a0", qRgb(0xf0, 0xe0, 0xa0), qRgb(0, 0, 0)},
    };
    const auto hex = [](QRgb c) { return QColor(c).name(); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.background ? c.background : "no background");
        QStringList options{"--size", "220"};
        if (c.background) options << "--background" << c.background;
        for (const char* kind : {"png", "svg"}) {
            SCOPED_TRACE(kind);
            const fs::path out = dir / (std::string("ink.") + kind);
            const ProgramRun r =
                quillex(QStringList{"--render", q(dir / "line.dxf"), q(out)} + options);
            ASSERT_EQ(r.status, 0) << r.err.toStdString();
            if (std::string(kind) == "png") {
                const QImage image(q(out));
                ASSERT_EQ(image.size(), QSize(220, 120));
                int paper = 0, ink = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x) {
                        paper += image.pixel(x, y) == c.paper;
                        ink += image.pixel(x, y) == c.ink;
                    }
                // A line of about 200 pixels; all the other pixels are the background.
                EXPECT_GE(ink, 190);
                EXPECT_LE(ink, 250);
                EXPECT_EQ(paper + ink, 220 * 120);
                EXPECT_EQ(image.pixel(110, 20), c.paper);
                EXPECT_TRUE(image.pixel(10, 110) == c.ink || image.pixel(10, 109) == c.ink);
            } else {
                QXmlStreamReader xml(QByteArray::fromStdString(readFile(out)));
                QString fill, stroke;
                while (!xml.atEnd())
                    if (xml.readNext() == QXmlStreamReader::StartElement) {
                        if (xml.name() == u"rect") fill = xml.attributes().value("fill").toString();
                        if (xml.name() == u"g")
                            stroke = xml.attributes().value("stroke").toString();
                    }
                EXPECT_EQ(fill, hex(c.paper));
                EXPECT_EQ(stroke, hex(c.ink));
            }
        }
    }
    // The colours the pictures had before the background chose the ink.
    for (const char* kind : {"png", "svg"}) {
        SCOPED_TRACE(kind);
        const fs::path plain = dir / (std::string("plain.") + kind);
        const fs::path given = dir / (std::string("given.") + kind);
        ASSERT_EQ(quillex({"--render", q(dir / "line.dxf"), q(plain)}).status, 0);
        ASSERT_EQ(quillex({"--render", q(dir / "line.dxf"), q(given), "--background", "#ffffff",
                           "--foreground", "black"})
                      .status,
                  0);
        EXPECT_EQ(readFile(plain), readFile(given));
    }
}

// A drawing's texts may hold what XML must escape or cannot hold at all: the SVG stays
// well-formed and says the text (a carriage return kept as a reference, which a reader would
// otherwise read as a line feed), and its ink is the foreground, translucent here.
// A drawing whose only graphics are hatches is drawn, not an empty picture; the model's
// picture of a drawing with a layout leaves the paper out, which --layout draws with the model
// through its viewport.
TEST_F(Batch, HatchesAloneAndLayoutsAreDrawn) {
    // A solid square hatch from (0, 0) to (100, 50), and a line on paper (the active layout).
    writeFile(dir / "hatch.dxf",
              "0\nSECTION\n2\nENTITIES\n0\nHATCH\n8\n0\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n"
              "210\n0\n220\n0\n230\n1\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n3\n72\n0\n73\n1\n93\n4\n"
              "10\n0\n20\n0\n10\n100\n20\n0\n10\n100\n20\n50\n10\n0\n20\n50\n97\n0\n75\n0\n"
              "76\n1\n98\n0\n0\nENDSEC\n0\nEOF\n");
    const fs::path out = dir / "hatch.png";
    ASSERT_EQ(quillex({"--render", q(dir / "hatch.dxf"), q(out), "--size", "220"}).status, 0);
    const QImage image(QString::fromStdString(out.string()));
    ASSERT_EQ(image.size(), QSize(220, 120));
    EXPECT_TRUE(dark(image, 110, 60)) << "filled";
    EXPECT_TRUE(dark(image, 20, 100));
    EXPECT_FALSE(dark(image, 5, 5)) << "the margin";

    writeFile(dir / "paper.dxf",
              "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n100\n21\n50\n"
              "31\n0\n0\nLINE\n8\n0\n67\n1\n10\n0\n20\n50\n30\n0\n11\n100\n21\n0\n31\n0\n"
              "0\nVIEWPORT\n8\n0\n67\n1\n10\n50\n20\n25\n30\n0\n40\n40\n41\n20\n12\n50\n22\n25\n"
              "45\n20\n69\n2\n0\nENDSEC\n0\nEOF\n");
    const fs::path model = dir / "model.png", paper = dir / "paper.png";
    ASSERT_EQ(quillex({"--render", q(dir / "paper.dxf"), q(model), "--size", "220"}).status, 0);
    ASSERT_EQ(quillex({"--render", q(dir / "paper.dxf"), q(paper), "--size", "220", "--layout",
                       "Layout1"})
                  .status,
              0);
    const QImage m(QString::fromStdString(model.string())),
        p(QString::fromStdString(paper.string()));
    expectTheLine(m);
    EXPECT_FALSE(dark(m, 10, 10)) << "the paper's line is not the model's";
    // Layout1: the paper's line from (0, 50) to (100, 0), and the model's through the viewport
    // 40 x 20 about (50, 25), at its own size, clipped to it.
    ASSERT_EQ(p.size(), QSize(220, 120));
    EXPECT_TRUE(dark(p, 10, 10));
    EXPECT_TRUE(dark(p, 209, 109));
    EXPECT_TRUE(dark(p, 90, 70)) << "the model's line at (40, 20)";
    EXPECT_FALSE(dark(p, 190, 20)) << "the model's line at (90, 45), outside the viewport";
}

TEST_F(Batch, SvgTextsAreEscaped) {
    struct Case {
        const char* file;
        std::string content;
        QString text;
    };
    const Case cases[] = {
        {"text.dxf",
         "0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n0\n10\n1\n20\n2\n30\n0\n40\n5\n"
         "1\na<b & \"c\"\x01]]>\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n100\n21\n"
         "50\n31\n0\n0\nENDSEC\n0\nEOF\n",
         QStringLiteral("a<b & \"c\"]]>")},
        {"text.qxd",
         "{\"format\":\"quillex-drawing\",\"version\":\"1.0\",\"graphics\":["
         "{\"type\":\"TEXT\",\"text\":\"one\\r\\ntwo\\tthree\\rfour\",\"height\":5,"
         "\"vertices\":[[1,2,0]]},{\"type\":\"GRAPHIC\",\"vertices\":[[0,0,0],[100,50,0]]}],"
         "\"blocks\":[]}",
         QStringLiteral("one\r\ntwo\tthree\rfour")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeFile(dir / c.file, c.content);
        const fs::path out = dir / "text.svg";
        const ProgramRun r =
            quillex({"--render", q(dir / c.file), q(out), "--foreground", "#80ff0000"});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        QXmlStreamReader xml(QByteArray::fromStdString(readFile(out)));
        QStringList texts;
        int paths = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            if (xml.name() == u"path") ++paths;
            if (xml.name() == u"text") {
                EXPECT_EQ(xml.attributes().value("fill"), u"#ff0000");
                texts << xml.readElementText();
            }
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        // A text's lines are texts of their own.
        EXPECT_EQ(texts.join(u"\r\n"), c.text);
        EXPECT_EQ(paths, 1);
    }
}

// The .qxd text without graphic ids, which DXF does not keep.
std::string withoutIds(const std::string& qxd) {
    return std::regex_replace(qxd, std::regex("\\{\"id\":[0-9]+,"), "{");
}

TEST_F(Batch, ConvertToDxfAndBackKeepsTheDrawing) {
    for (const char* sample : {"model.qxd", "paper.qxd"}) {
        SCOPED_TRACE(sample);
        const fs::path in = fs::path(QUILLEX_SAMPLES) / sample;
        const ProgramRun there = quillex({"--convert", q(in), q(dir / "sample.dxf")});
        ASSERT_EQ(there.status, 0) << there.err.toStdString();
        const ProgramRun back = quillex({"--convert", q(dir / "sample.dxf"), q(dir / "back.qxd")});
        ASSERT_EQ(back.status, 0) << back.err.toStdString();
        EXPECT_EQ(withoutIds(readFile(dir / "back.qxd")), withoutIds(readFile(in)));
    }
}

// R2004 unless R12 is asked for, which older programs read; both read back the same.
TEST_F(Batch, ConvertWritesTheDxfVersionAskedFor) {
    const fs::path in = fs::path(QUILLEX_SAMPLES) / "model.qxd";
    for (const auto& [option, version] :
         {std::pair{"", "AC1018"}, std::pair{"--dxf-version=r12", "AC1009"},
          std::pair{"--dxf-version=R2004", "AC1018"}}) {
        SCOPED_TRACE(option);
        QStringList arguments{"--convert", q(in), q(dir / "out.dxf")};
        if (*option) arguments << option;
        const ProgramRun there = quillex(arguments);
        ASSERT_EQ(there.status, 0) << there.err.toStdString();
        EXPECT_NE(readFile(dir / "out.dxf").find(std::string("$ACADVER\n  1\n") + version),
                  std::string::npos);
        const ProgramRun back = quillex({"--convert", q(dir / "out.dxf"), q(dir / "back.qxd")});
        ASSERT_EQ(back.status, 0) << back.err.toStdString();
        EXPECT_EQ(withoutIds(readFile(dir / "back.qxd")), withoutIds(readFile(in)));
    }
}

TEST_F(Batch, AFailureNamesTheFileAndWritesNothing) {
    writeFile(dir / "broken.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot a number\n");
    writeFile(dir / "kept.qxd", "what was there");
    const struct {
        const char* name;
        QStringList arguments;
        int status;
        std::string named;
        fs::path untouched;
    } cases[] = {
        {"missing input",
         {"--convert", q(dir / "none.dxf"), q(dir / "none.qxd")},
         1,
         "none.dxf",
         dir / "none.qxd"},
        {"broken input",
         {"--convert", q(dir / "broken.dxf"), q(dir / "kept.qxd")},
         1,
         "broken.dxf\": line 7",
         dir / "kept.qxd"},
        {"broken input, render",
         {"--render", q(dir / "broken.dxf"), q(dir / "broken.png")},
         1,
         "broken.dxf",
         dir / "broken.png"},
        {"no such folder",
         {"--convert", q(dir / "line.dxf"), q(dir / "no/such/out.qxd")},
         1,
         "out.qxd",
         dir / "no/such/out.qxd"},
        {"unknown output",
         {"--convert", q(dir / "line.dxf"), q(dir / "line.txt")},
         2,
         "line.txt",
         dir / "line.txt"},
        {"one file only", {"--render", q(dir / "line.dxf")}, 2, "IN and OUT", dir / "line.png"},
        {"a DXF version there is none of",
         {"--convert", q(dir / "line.dxf"), q(dir / "v.dxf"), "--dxf-version=R14"},
         2,
         "--dxf-version is R2004 or R12",
         dir / "v.dxf"},
        {"a DXF version for a .qxd",
         {"--convert", q(dir / "line.dxf"), q(dir / "v.qxd"), "--dxf-version=R12"},
         2,
         "--dxf-version is R2004 or R12",
         dir / "v.qxd"},
        {"bad size",
         {"--render", q(dir / "line.dxf"), q(dir / "s.png"), "--size", "0x5"},
         2,
         "--size",
         dir / "s.png"},
        {"a colour name other than white or black",
         {"--render", q(dir / "line.dxf"), q(dir / "b.png"), "--background=purple"},
         2,
         "--background: \"purple\" is not white, black, none or #rrggbb",
         dir / "b.png"},
        {"five hex digits",
         {"--render", q(dir / "line.dxf"), q(dir / "b.svg"), "--background", "#12345"},
         2,
         "--background: \"#12345\"",
         dir / "b.svg"},
        {"no hex digits",
         {"--render", q(dir / "line.dxf"), q(dir / "b.pdf"), "--background", "#gggggg"},
         2,
         "--background: \"#gggggg\"",
         dir / "b.pdf"},
        {"a layout the drawing has not",
         {"--render", q(dir / "line.dxf"), q(dir / "l.png"), "--layout", "Sheet 9"},
         2,
         "--layout: the drawing has no layout \"Sheet 9\"",
         dir / "l.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool existed = fs::exists(c.untouched);
        const std::string before = existed ? readFile(c.untouched) : std::string();
        const ProgramRun r = quillex(c.arguments);
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromStdString(c.named))) << r.err.toStdString();
        EXPECT_EQ(fs::exists(c.untouched), existed);
        if (existed) {
            EXPECT_EQ(readFile(c.untouched), before);
        }
    }
    // No temporary file was left beside the outputs either.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

// Whether the process has a file open in `folder` other than `except`: the picture it writes.
bool writesInto(qint64 pid, const fs::path& folder, const fs::path& except) {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const fs::path target = fs::read_symlink(fd.path(), ec);
        if (!ec && target.parent_path() == folder && target != except) return true;
    }
    return false;
}

// A render killed while it writes leaves no file in the folder of its picture, and a later
// render to the same name leaves only the picture.
TEST_F(Batch, AKilledRenderLeavesNoFile) {
    std::string lines = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 200000; ++i)
        lines += "0\nLINE\n8\n0\n10\n" + std::to_string(i) + "\n20\n0\n11\n" +
                 std::to_string(i + 1) + "\n21\n" + std::to_string(i % 7) + "\n";
    lines += "0\nENDSEC\n0\nEOF\n";
    const fs::path in = dir / "many.dxf";
    writeFile(in, lines);
    fs::remove(dir / "line.dxf");
    const QStringList arguments{"--render", q(in), q(dir / "many.svg")};
    int killed = 0;
    for (int attempt = 0; attempt < 20 && killed < 3; ++attempt) {
        QProcess render;
        render.start(QStringLiteral(QUILLEX_PROGRAM), arguments);
        ASSERT_TRUE(render.waitForStarted());
        while (render.state() == QProcess::Running &&
               !writesInto(render.processId(), fs::canonical(dir), fs::canonical(in)))
            QThread::usleep(200);
        if (render.state() == QProcess::Running) {
            ::kill(static_cast<pid_t>(render.processId()), SIGKILL);
            ++killed;
        }
        render.waitForFinished();
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
        std::ranges::sort(names);
        EXPECT_TRUE(names == std::vector<std::string>{"many.dxf"} ||
                    names == (std::vector<std::string>{"many.dxf", "many.svg"}))
            << testing::PrintToString(names);
    }
    EXPECT_GT(killed, 0) << "every render ended before it could be killed";
    const ProgramRun r = quillex(arguments);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"many.dxf", "many.svg"}));
}

// Runs quillex with arguments of any bytes: QProcess would pass each as its UTF-8, so a shell
// makes them from printf escapes.
ProgramRun quillexWithBytes(const std::vector<std::string>& arguments) {
    QStringList shell{"-c",
                      "n=$#; for a; do set -- \"$@\" \"$(printf '%b' \"$a\")\"; done; shift $n; "
                      "exec " QUILLEX_PROGRAM " \"$@\"",
                      "sh"};
    for (const std::string& bytes : arguments) {
        QString escaped;
        for (const unsigned char c : bytes)
            escaped += c < 0x80 && c != '\\' ? QString(QChar(c))
                                             : QStringLiteral("\\0%1").arg(c, 3, 8, QChar('0'));
        shell << escaped;
    }
    return testsupport::runProgram(QStringLiteral("/bin/sh"), shell);
}

// File names are bytes: names that are no UTF-8 are read and written under exactly those bytes,
// and two of them never meet in one file.
TEST_F(Batch, FileNamesKeepTheirBytes) {
    const std::string folder = dir.string() + "/";
    const std::string drawing = folder + "in\xe4\xff.dxf";
    fs::copy_file(dir / "line.dxf", fs::path(drawing));
    const struct {
        std::vector<std::string> arguments;
        std::string written;
    } runs[] = {
        {{"--convert", drawing, folder + "out\xe4\xff.qxd"}, "out\xe4\xff.qxd"},
        {{"--convert", drawing, folder + "out\xe4\xfe.qxd"}, "out\xe4\xfe.qxd"},
        {{"--convert", folder + "out\xe4\xff.qxd", folder + "back\xff.dxf"}, "back\xff.dxf"},
        {{"--render", drawing, folder + "picture\xe4\xff.svg"}, "picture\xe4\xff.svg"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.written);
        const ProgramRun r = quillexWithBytes(run.arguments);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_TRUE(fs::exists(fs::path(folder + run.written)));
    }
    EXPECT_NE(readFile(dir / "back\xff.dxf").find("LINE"), std::string::npos);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"back\xff.dxf", "in\xe4\xff.dxf", "line.dxf",
                                               "out\xe4\xfe.qxd", "out\xe4\xff.qxd",
                                               "picture\xe4\xff.svg"}));
    const ProgramRun missing =
        quillexWithBytes({"--convert", folder + "none\xe4\xff.dxf", folder + "none.qxd"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(fs::exists(dir / "none.qxd"));
}

// Numbers at the edges of what a double holds, in the drawing and on the command line: each
// picture is drawn, or the area refused with a message (exit status 2), and nothing overflows
// on the way to pixels (the sanitizer build ends the program on any such overflow).
TEST_F(Batch, ExtremeAreasSizesAndCoordinatesAreDrawnOrRefused) {
    // Lines and a text from one end of the doubles to the other; a line too short for any
    // number of pixels per unit.
    writeFile(dir / "huge.dxf",
              "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n-1.7e308\n20\n-1.7e308\n30\n0\n11\n"
              "1.7e308\n21\n1.7e308\n31\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1e-300\n21\n"
              "5e-324\n31\n0\n0\nTEXT\n8\n0\n10\n1e308\n20\n-1e308\n40\n1e307\n1\nbig\n0\nENDSEC\n"
              "0\nEOF\n");
    writeFile(dir / "tiny.dxf",
              "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1e-310\n21\n"
              "0\n31\n0\n0\nENDSEC\n0\nEOF\n");
    const struct {
        const char* drawing;
        QStringList options;
        int status;
        const char* says;
    } cases[] = {
        {"line.dxf", {"--area=-1e308,-1e308,1e308,1e308"}, 2, "largest number"},
        {"line.dxf", {"--area=-1.7e308,0,1.7e308,1"}, 2, "largest number"},
        {"line.dxf", {"--area=0,0,5e-324,5e-324"}, 2, "too small"},
        {"line.dxf", {"--area=0,0,1e-310,1", "--size=16384x16384"}, 2, "too small"},
        {"line.dxf", {"--area=0,0,1e-300,1e-300", "--size=16384x16384"}, 0, ""},
        {"line.dxf", {"--area=1e308,-8e307,1.0000000001e308,8e307", "--size=1x16384"}, 0, ""},
        {"line.dxf", {"--area=-8e307,-8e307,8e307,8e307", "--size=16384x1"}, 0, ""},
        {"line.dxf", {"--area=0,0,1,1e300", "--size=16384"}, 0, ""},
        {"line.dxf", {"--size=16384"}, 0, ""},
        {"line.dxf", {"--size=99999"}, 2, "--size"},
        {"line.dxf", {"--size=-2147483648x1"}, 2, "--size"},
        {"huge.dxf", {}, 0, ""},
        {"huge.dxf", {"--area=-1,-1,1,1", "--size=16384x16384"}, 0, ""},
        {"huge.dxf", {"--area=0,0,1e-300,1e-300"}, 0, ""},
        {"tiny.dxf", {}, 1, "too small"},
    };
    for (const auto& c : cases) {
        for (const char* kind : {"png", "svg", "pdf"}) {
            SCOPED_TRACE(std::string(c.drawing) + " " + c.options.join(' ').toStdString() + " " +
                         kind);
            const fs::path out = dir / (std::string("edge.") + kind);
            fs::remove(out);
            const ProgramRun r =
                quillex(QStringList{"--render", q(dir / c.drawing), q(out)} + c.options);
            EXPECT_EQ(r.status, c.status) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.says))) << r.err.toStdString();
            EXPECT_FALSE(r.err.contains("runtime error")) << r.err.toStdString();
            EXPECT_EQ(fs::exists(out), c.status == 0);
        }
    }
}

}  // namespace
