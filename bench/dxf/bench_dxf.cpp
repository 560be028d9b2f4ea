// bench_dxf: reading DXF beside its floors, in one run.
//
//   Tokenize  the fastest parse of the same bytes: the file read whole into fresh memory and cut
//             into group codes and values, nothing converted or kept.
//   Open      quillex::file::readDxfFile of the same file into a fresh drawing: the resident
//             bytes it keeps and the peak while reading.
//   Dxflib    the same file through dxflib (GPL-2; linked into this benchmark only, never into
//             the product), its lines kept in a plain array: where the library stands.
//
//   Peaks     the host program's peak resident memory converting a drawing of 1M lines (DXF to
//             .qxd and back) beside rendering the same file to PNG: converting streams, so it
//             holds about what drawing does.
//   ManyOf    drawings of many of one thing (blocks, layers, inserts, vertices, MTEXT) read from
//             memory at two counts a hundred times apart: the time per item at the larger count
//             over that at the smaller, which stays near 1 when reading is linear.
//
// Files of 1M lines are made by dxfgen beside this benchmark. The ratios are printed at the end.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "quillex/engine/drawing.h"
#include "quillex/file/dxf.h"
#include "testsupport/manydxf.h"

#ifdef QX_HAVE_DXFLIB
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#endif

namespace {

using bench::figures;
using bench::key;
using bench::median;
using bench::millisecondsSince;
using bench::printRatio;
using bench::resetPeak;
using bench::resident;
using bench::Resident;

// Generates the file on the first request for a size and returns the remembered path afterwards.
// Callers may keep the reference, because inserting into a std::map doesn't move its other
// entries. A failed generator ends the process, since no benchmark can run without its input.
const std::string& dxfFile(std::int64_t lines) {
    static std::map<std::int64_t, std::string> made;
    auto& path = made[lines];
    if (path.empty()) {
        path = (std::filesystem::temp_directory_path() /
                ("bench_dxf_" + std::to_string(lines) + ".dxf"))
                   .string();
        const std::string command = std::string(DXFGEN) + " " + std::to_string(lines) + " " + path;
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "bench_dxf: %s failed\n", command.c_str());
            std::exit(1);
        }
    }
    return path;
}

// The string gets its full size first, which also writes zeros through its memory, and that cost
// belongs to the measured floor. The loop is needed because read may return fewer bytes than
// asked. If opening or reading stops early, the remaining bytes stay zero and the length is
// unchanged.
std::string readWhole(const std::string& path) {
    std::string bytes(std::filesystem::file_size(path), '\0');
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (fd >= 0) ::close(fd);
    return bytes;
}

// Pairs of lines: the code parsed as an integer, the value only found.
std::int64_t tokenize(std::string_view s) {
    // The sum exists to make the result depend on each pair, so the parse can't be optimized away.
    std::int64_t sum = 0;
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
        if (!nl) break;
        // from_chars doesn't skip leading blanks, so padded codes such as "  0" need them stepped
        // over first. Text that isn't a number leaves the code at 0.
        const char* c = p;
        while (c < nl && *c == ' ') ++c;
        int code = 0;
        std::from_chars(c, nl, code);
        p = nl + 1;
        const char* v = static_cast<const char*>(std::memchr(p, '\n', end - p));
        if (!v) break;
        // For the pair "  0" and "LINE" this adds 0 + 4. A final line without a newline ends the
        // loop uncounted.
        sum += code + (v - p);
        p = v + 1;
    }
    return sum;
}

void BM_Tokenize(benchmark::State& state) {
    const std::string& path = dxfFile(state.range(0));
    std::vector<double> ms;
    for (auto _ : state) {
        // The clock covers the file read as well as the parse, because BM_Open also starts from a
        // path.
        const auto start = std::chrono::steady_clock::now();
        const std::string bytes = readWhole(path);
        benchmark::DoNotOptimize(tokenize(bytes));
        ms.push_back(millisecondsSince(start));
        // SetIterationTime takes seconds, while the samples are kept in milliseconds.
        state.SetIterationTime(ms.back() / 1000);
    }
    figures()[key("tokenize_ms", state.range(0))] = median(ms);
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_Open(benchmark::State& state) {
    const std::int64_t lines = state.range(0);
    const std::string& path = dxfFile(lines);
    std::vector<double> ms;
    double kept = 0, peak = 0;
    for (auto _ : state) {
        malloc_trim(0);
        resetPeak();
        const Resident before = resident();
        const auto start = std::chrono::steady_clock::now();
        auto d = std::make_unique<quillex::engine::Drawing>();
        // The reading alone: picking is prepared the same after any open.
        quillex::file::ReadOptions options;
        options.preparePicking = false;
        quillex::file::readDxfFile(path, *d, options);
        ms.push_back(millisecondsSince(start));
        state.SetIterationTime(ms.back() / 1000);
        const Resident during = resident();
        malloc_trim(0);
        kept = static_cast<double>(resident().now - before.now);
        peak = static_cast<double>(during.peak - before.now);
        if (d->graphicCount() != static_cast<std::size_t>(lines)) state.SkipWithError("lost lines");
        d.reset();
    }
    figures()[key("open_ms", lines)] = median(ms);
    figures()[key("kept_bytes_per_line", lines)] = kept / static_cast<double>(lines);
    figures()[key("peak_over_kept", lines)] = kept > 0 ? peak / kept : 0;
    state.counters["resident_bytes_per_line"] = kept / static_cast<double>(lines);
    state.counters["peak_over_kept"] = kept > 0 ? peak / kept : 0;
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

// The peak resident bytes of the host program run with these arguments (0 when it failed).
double peakOfHost(std::vector<std::string> args) {
    args.insert(args.begin(), QUILLEX);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, QUILLEX, nullptr, nullptr, argv.data(), environ) != 0) return 0;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 0;
    return static_cast<double>(usage.ru_maxrss) * 1024;
}

void BM_Peaks(benchmark::State& state) {
    const std::int64_t lines = state.range(0);
    const std::string& dxf = dxfFile(lines);
    const std::string qxd = dxf + ".qxd", png = dxf + ".png", back = dxf + ".back.dxf";
    for (auto _ : state) {
        const struct {
            const char* name;
            std::vector<std::string> args;
        } runs[] = {{"convert_dxf_peak", {"--convert", dxf, qxd}},
                    {"render_dxf_peak", {"--render", dxf, png}},
                    {"convert_qxd_peak", {"--convert", qxd, back}},
                    {"render_qxd_peak", {"--render", qxd, png}}};
        for (const auto& r : runs) {
            const double peak = peakOfHost(r.args);
            if (peak == 0) state.SkipWithError("the host program failed");
            figures()[key(r.name, lines)] = peak / 1e6;
            state.counters[r.name] = peak;
        }
    }
    for (const std::string& f : {qxd, png, back}) std::filesystem::remove(f);
}
BENCHMARK(BM_Peaks)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr testsupport::ManyOf kManyOf[] = {
    testsupport::ManyOf::Blocks, testsupport::ManyOf::Layers, testsupport::ManyOf::Inserts,
    testsupport::ManyOf::Vertices, testsupport::ManyOf::MTexts};

// The counts of one kind: a polyline's vertices are cheaper than other items, so more of them.
std::int64_t manyOfCount(testsupport::ManyOf kind, bool large) {
    const std::int64_t n = large ? 1'000'000 : 10'000;
    return kind == testsupport::ManyOf::Vertices ? 10 * n : n;
}

void BM_ManyOf(benchmark::State& state) {
    const auto kind = kManyOf[state.range(0)];
    const std::int64_t n = manyOfCount(kind, state.range(1) != 0);
    const std::string bytes = testsupport::manyOfDxf(kind, n);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            quillex::engine::Drawing d;
            quillex::file::ReadOptions options;
            options.preparePicking = false;
            quillex::file::readDxf(bytes, "many.dxf", d, options);
        }
        ms.push_back(millisecondsSince(start));
        state.SetIterationTime(ms.back() / 1000);
    }
    figures()[key(std::string("many_") + std::string(testsupport::manyOfName(kind)), n)] =
        median(ms) / static_cast<double>(n);
    state.SetLabel(std::string(testsupport::manyOfName(kind)) + " " + std::to_string(n));
}
BENCHMARK(BM_ManyOf)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

#ifdef QX_HAVE_DXFLIB
struct Lines : DL_CreationAdapter {
    std::vector<DL_LineData> lines;
    void addLine(const DL_LineData& l) override { lines.push_back(l); }
};

void BM_Dxflib(benchmark::State& state) {
    const std::int64_t lines = state.range(0);
    const std::string& path = dxfFile(lines);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Lines into;
        DL_Dxf dxf;
        if (!dxf.in(path, &into) || into.lines.size() != static_cast<std::size_t>(lines))
            state.SkipWithError("dxflib did not read every line");
        // Sampled while the parser and the array are still alive, so their destruction isn't
        // timed.
        ms.push_back(millisecondsSince(start));
        state.SetIterationTime(ms.back() / 1000);
    }
    figures()[key("dxflib_ms", lines)] = median(ms);
}
BENCHMARK(BM_Dxflib)->Arg(1'000'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

// Manual time means only the durations given to SetIterationTime count, leaving out the memory
// probes and trims. The iteration count is fixed because each pass reads a whole 1M-line file.
BENCHMARK(BM_Tokenize)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_Open)->Arg(1'000'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& f = figures();
    const std::int64_t n = 1'000'000;
    printRatio("DXF open / tokenize, 1M lines", key("open_ms", n), key("tokenize_ms", n), 2.0);
    printRatio("dxflib read / tokenize, 1M lines", key("dxflib_ms", n), key("tokenize_ms", n), 0);
    printRatio("DXF open / dxflib read, 1M lines", key("open_ms", n), key("dxflib_ms", n), 1.0);
    printRatio("convert DXF->.qxd / render DXF peak MB, 1M", key("convert_dxf_peak", n),
               key("render_dxf_peak", n), 1.3);
    printRatio("convert .qxd->DXF / render .qxd peak MB, 1M", key("convert_qxd_peak", n),
               key("render_qxd_peak", n), 1.3);
    printRatio("render .qxd / render DXF peak MB, 1M", key("render_qxd_peak", n),
               key("render_dxf_peak", n), 1.0);
    for (const testsupport::ManyOf kind : kManyOf) {
        const std::string name = "many_" + std::string(testsupport::manyOfName(kind));
        printRatio("per item at 100x the count, " + std::string(testsupport::manyOfName(kind)),
                   key(name, manyOfCount(kind, true)), key(name, manyOfCount(kind, false)), 1.5);
    }
    if (f.count(key("peak_over_kept", n)))
        std::printf("%-46s %5.2f (goal <= 1.50), kept %.1f B/line\n",
                    "peak RSS during open / RSS kept, 1M", f[key("peak_over_kept", n)],
                    f[key("kept_bytes_per_line", n)]);
    return 0;
}
