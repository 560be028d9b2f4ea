// Large drawings: reading and writing cost the same per item at any count, and writing holds
// a piece of the text at a time, never the whole file.

#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <functional>

#include "quillex/engine/drawing.h"
#include "quillex/file/dxf.h"
#include "quillex/file/qxd.h"
#include "testsupport/manydxf.h"

namespace {

using quillex::engine::Drawing;
namespace file = quillex::file;
using testsupport::ManyOf;

constexpr std::int64_t kSmall = 2000, kGrowth = 16;
// Linear work gives about 1 and work by scanning kGrowth; what a loaded machine adds (caches
// shared with other programs) stays well below the bound.
constexpr double kMostPerItemGrowth = 5;

// The processor time of the best of a few runs, in seconds: time this process did not run
// (a busy machine) does not count.
double bestTime(const std::function<void()>& run) {
    auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const double start = now();
        run();
        best = std::min(best, now() - start);
    }
    return best;
}

struct Steps {
    double readDxf, readQxd, writeDxf, writeQxd;
};

// Each step done `times` times over a drawing of n of the kind.
Steps timeSteps(ManyOf kind, std::int64_t n, std::int64_t times) {
    const std::string dxf = testsupport::manyOfDxf(kind, n);
    Drawing d;
    file::readDxf(dxf, "many.dxf", d);
    const std::string qxd = file::writeDrawing(d);
    auto repeated = [times](const std::function<void()>& step) {
        return bestTime([&] {
            for (std::int64_t i = 0; i < times; ++i) step();
        });
    };
    Steps s{};
    s.readDxf = repeated([&] {
        Drawing into;
        file::readDxf(dxf, "many.dxf", into);
    });
    s.readQxd = repeated([&] {
        Drawing into;
        file::readDrawing(qxd, "many.qxd", into);
    });
    s.writeDxf = repeated([&] { file::writeDxf(d); });
    s.writeQxd = repeated([&] { file::writeDrawing(d); });
    return s;
}

// A drawing of many of one thing read or written once takes about as long as one of a
// sixteenth of the count done sixteen times.
TEST(ManyOfOneThing, TimePerItemStaysFlat) {
    for (ManyOf kind :
         {ManyOf::Blocks, ManyOf::Layers, ManyOf::Inserts, ManyOf::Vertices, ManyOf::MTexts}) {
        SCOPED_TRACE(std::string(testsupport::manyOfName(kind)));
        const Steps small = timeSteps(kind, kSmall, kGrowth);
        const Steps large = timeSteps(kind, kSmall * kGrowth, 1);
        const struct {
            const char* step;
            double small, large;
        } steps[] = {{"DXF read", small.readDxf, large.readDxf},
                     {".qxd read", small.readQxd, large.readQxd},
                     {"DXF write", small.writeDxf, large.writeDxf},
                     {".qxd write", small.writeQxd, large.writeQxd}};
        for (const auto& s : steps)
            EXPECT_LE(s.large, kMostPerItemGrowth * s.small)
                << s.step << ": " << s.small << " s for " << kGrowth << " times " << kSmall << ", "
                << s.large << " s for " << kSmall * kGrowth;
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

// A drawing read holds its vertices and no room beyond them, from either format: room grown
// as vertices come would leave holes that outgrow the counts a .qxd announces.
TEST(Readers, KeepNoRoomBeyondTheVerticesRead) {
    for (ManyOf kind : {ManyOf::Blocks, ManyOf::Vertices, ManyOf::MTexts}) {
        SCOPED_TRACE(std::string(testsupport::manyOfName(kind)));
        Drawing fromDxf;
        file::readDxf(testsupport::manyOfDxf(kind, 3000), "many.dxf", fromDxf);
        Drawing fromQxd;
        file::readDrawing(file::writeDrawing(fromDxf), "many.qxd", fromQxd);
        for (const Drawing* d : {&fromDxf, &fromQxd}) {
            std::size_t vertices = 0;
            for (const auto& r : d->records()) vertices += r.vertexCount;
            EXPECT_EQ(d->vertexPositions().size(), vertices) << (d == &fromDxf ? "DXF" : ".qxd");
        }
    }
}

// Making the blocks of a DXF file after its BLOCKS section, which reads no more bytes, still
// tells its progress (the host answers its other clients from the callback) and can be
// cancelled from it.
TEST(Readers, TellTheirProgressWhileMakingBlocks) {
    const std::string dxf = testsupport::manyOfDxf(ManyOf::Blocks, 200'000);
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "read whole");
        std::int64_t last = -1;
        int withoutBytes = 0;  // calls that came with no byte read since the one before
        file::ReadOptions options;
        options.progress = [&](std::int64_t done, std::int64_t) {
            if (done == last) ++withoutBytes;
            last = done;
            return !(cancel && withoutBytes > 0);
        };
        Drawing d;
        if (cancel) {
            EXPECT_THROW(file::readDxf(dxf, "blocks.dxf", d, options), file::Cancelled);
            EXPECT_EQ(withoutBytes, 1);
        } else {
            file::readDxf(dxf, "blocks.dxf", d, options);
            EXPECT_GT(withoutBytes, 0);
            EXPECT_EQ(d.blocks().size(), 200'000u);
        }
    }
}

}  // namespace
