// Large drawings: reading and writing cost the same per item at any count, and writing holds
// a piece of the text at a time, never the whole file.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "quillex/engine/drawing.h"
#include "quillex/file/dxf.h"
#include "quillex/file/qxd.h"
#include "testsupport/manydxf.h"

namespace {

using quillex::engine::Drawing;
namespace file = quillex::file;
using testsupport::ManyOf;

constexpr std::int64_t kSmall = 4000, kGrowth = 8;
constexpr double kMostPerItemGrowth = 3;

// The best of a few runs, in seconds.
double bestTime(const std::function<void()>& run) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

struct Steps {
    double readDxf, readQxd, writeDxf, writeQxd;
};

Steps timeSteps(ManyOf kind, std::int64_t n) {
    const std::string dxf = testsupport::manyOfDxf(kind, n);
    Drawing d;
    file::readDxf(dxf, "many.dxf", d);
    const std::string qxd = file::writeDrawing(d);
    Steps s{};
    s.readDxf = bestTime([&] {
        Drawing into;
        file::readDxf(dxf, "many.dxf", into);
    });
    s.readQxd = bestTime([&] {
        Drawing into;
        file::readDrawing(qxd, "many.qxd", into);
    });
    s.writeDxf = bestTime([&] { file::writeDxf(d); });
    s.writeQxd = bestTime([&] { file::writeDrawing(d); });
    return s;
}

// A drawing of many of one thing takes about eight times as long at eight times the count. The
// ratio allowed is generous, so that a busy machine cannot fail it, and still far below what a
// look-up by scanning gives (64 times).
TEST(ManyOfOneThing, TimePerItemStaysFlat) {
    for (ManyOf kind :
         {ManyOf::Blocks, ManyOf::Layers, ManyOf::Inserts, ManyOf::Vertices, ManyOf::MTexts}) {
        SCOPED_TRACE(std::string(testsupport::manyOfName(kind)));
        const Steps small = timeSteps(kind, kSmall);
        const Steps large = timeSteps(kind, kSmall * kGrowth);
        const struct {
            const char* step;
            double small, large;
        } steps[] = {{"DXF read", small.readDxf, large.readDxf},
                     {".qxd read", small.readQxd, large.readQxd},
                     {"DXF write", small.writeDxf, large.writeDxf},
                     {".qxd write", small.writeQxd, large.writeQxd}};
        for (const auto& s : steps) {
            // Below a millisecond the clock and the machine's load say more than the reader.
            const double floor = std::max(s.small, 1e-3);
            EXPECT_LE(s.large / floor, kMostPerItemGrowth * kGrowth)
                << s.step << ": " << s.small << " s for " << kSmall << ", " << s.large << " s for "
                << kSmall * kGrowth;
        }
    }
}

TEST(Writers, HandTheTextOverInPiecesAsTheyWriteIt) {
    Drawing d;
    file::readDxf(testsupport::manyOfDxf(ManyOf::Blocks, 30000), "many.dxf", d);
    const struct {
        const char* format;
        std::function<void(const file::TextSink&)> write;
        std::string whole;
    } writers[] = {
        {"DXF", [&](const file::TextSink& sink) { file::writeDxf(d, sink); }, file::writeDxf(d)},
        {".qxd", [&](const file::TextSink& sink) { file::writeDrawing(d, sink); },
         file::writeDrawing(d)},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.format);
        std::string joined;
        std::size_t pieces = 0, largest = 0;
        w.write([&](std::string_view piece) {
            joined += piece;
            ++pieces;
            largest = std::max(largest, piece.size());
        });
        EXPECT_EQ(joined, w.whole);
        ASSERT_GT(w.whole.size(), std::size_t{3} << 20);
        EXPECT_GE(pieces, 3u);
        EXPECT_LE(largest, (std::size_t{1} << 20) + 4096) << "of " << w.whole.size() << " bytes";
    }
}

}  // namespace
