// qxdgen: writes a large .qxd drawing of short random lines, for benchmarks and load tests.
// It writes the format itself, a line at a time, so that drawings larger than memory can be
// made; the file tests read what it writes back.
//
//   qxdgen [--lines N] [--extent E] [--length L] [--seed S] [--mixed] OUTPUT
//
// The lines lie in the square (0,0)-(E,E) of model space, each at most L long. With --mixed,
// of each ten graphics five are lines, two polylines of four vertices with bulged segments, one
// a circle, one an arc and one a text, each about L across.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

namespace {

void appendNumber(std::string& out, double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

bool write(const std::string& bytes, std::FILE* f) {
    return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

int usage() {
    std::fputs("usage: qxdgen [--lines N] [--extent E] [--length L] [--seed S] [--mixed] OUTPUT\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::int64_t lines = 1'000'000;
    double extent = 1000.0;
    double length = 5.0;
    std::uint64_t seed = 1;
    bool mixed = false;
    const char* output = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--lines" && hasValue) {
            lines = std::strtoll(argv[++i], nullptr, 10);
        } else if (a == "--extent" && hasValue) {
            extent = std::strtod(argv[++i], nullptr);
        } else if (a == "--length" && hasValue) {
            length = std::strtod(argv[++i], nullptr);
        } else if (a == "--seed" && hasValue) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (a == "--mixed") {
            mixed = true;
        } else if (!a.starts_with("--") && output == nullptr) {
            output = argv[i];
        } else {
            return usage();
        }
    }
    if (output == nullptr || lines < 0 || !(extent > 0) || !(length > 0)) return usage();

    std::FILE* f = std::fopen(output, "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "qxdgen: cannot write \"%s\": %s\n", output, std::strerror(errno));
        return 1;
    }
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> pos(0.0, extent);
    std::uniform_real_distribution<double> step(-length / 2, length / 2);
    // Coordinates rounded to 1/1024 keep the file short, as drawings with a grid are.
    auto snap = [](double v) {
        return static_cast<double>(static_cast<std::int64_t>(v * 1024)) / 1024;
    };

    // What graphic n is in a mixed drawing, and the vertices each kind has.
    enum Kind { Line, Polyline, Circle, Arc, Text };
    constexpr Kind kMix[10] = {Line, Line, Polyline, Line, Circle, Polyline, Line, Arc, Line, Text};
    auto kindOf = [&](std::int64_t n) { return mixed ? kMix[n % 10] : Line; };
    auto verticesOf = [](Kind k) { return k == Line ? 2 : k == Polyline ? 4 : 1; };
    std::int64_t vertices = 0;
    for (std::int64_t n = 0; n < std::min<std::int64_t>(lines, 10); ++n) {
        const std::int64_t times = (lines - n + 9) / 10;  // graphics n, n + 10, ... below lines
        vertices += times * verticesOf(kindOf(n));
    }

    // The counts let the reader allocate the drawing's arrays once; curves need version 2.0.
    std::string out = std::string("{\"format\":\"quillex-drawing\",\"version\":\"") +
                      (mixed ? "2.0" : "1.0") +
                      "\",\n\"counts\":{\"graphics\":" + std::to_string(lines) +
                      ",\"vertices\":" + std::to_string(vertices) +
                      "},\n"
                      "\"properties\":[{\"name\":\"TileMode\",\"type\":\"I2\",\"value\":1}],\n"
                      "\"graphics\":[\n";
    auto point = [&](double x, double y) {
        out += '[';
        appendNumber(out, x);
        out += ',';
        appendNumber(out, y);
        out += ",0]";
    };
    for (std::int64_t n = 0; n < lines; ++n) {
        const double x = snap(pos(rng));
        const double y = snap(pos(rng));
        const double x2 = snap(x + step(rng));
        const double y2 = snap(y + step(rng));
        const Kind kind = kindOf(n);
        out += "{\"id\":";
        out += std::to_string(n + 1);
        out += kind == Text ? ",\"type\":\"TEXT\",\"text\":\"T" + std::to_string(n % 1000) +
                                  "\",\"height\":" + std::to_string(length / 4)
                            : std::string(",\"type\":\"GRAPHIC\"");
        out += ",\"vertices\":[";
        point(x, y);
        if (kind == Line || kind == Polyline) {
            out += ',';
            point(x2, y2);
        }
        if (kind == Polyline) {
            out += ',';
            point(x2, y);
            out += ',';
            point(x, y2);
        }
        out += ']';
        if (kind == Polyline)
            out += ",\"curve\":{\"kind\":\"polyline\",\"bulges\":[0.5,0,-0.25,0]}";
        if (kind == Circle || kind == Arc) {
            out += ",\"curve\":{\"kind\":";
            out += kind == Circle ? "\"circle\"" : "\"arc\",\"start\":0.5,\"end\":4";
            out += ",\"radius\":";
            appendNumber(out, snap(length / 2 * (0.2 + (x2 - x + length) / length / 2)));
            out += '}';
        }
        out += '}';
        if (n + 1 < lines) out += ',';
        out += '\n';
        if (out.size() > (1 << 20)) {
            if (!write(out, f)) break;
            out.clear();
        }
    }
    out += "],\n\"blocks\":[]}\n";
    // A short write (a full disk) must not leave a truncated drawing reported as written.
    const bool written = write(out, f) && std::ferror(f) == 0;
    if (std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "qxdgen: cannot write \"%s\": %s\n", output, std::strerror(errno));
        return 1;
    }
    return 0;
}
