// dxfgen LINES OUT.dxf: an R12 DXF drawing of LINES short lines scattered over 1000 x 1000
// units, the same every time, for the DXF benchmarks.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// Appends one DXF group, the code on one line and its value on the next; callers pass the code
// already padded to three characters.
void pair(std::string& out, const char* code, const char* value) {
    out += code;
    out += '\n';
    out += value;
    out += '\n';
}

void number(std::string& out, const char* code, double v) {
    char buf[32];
    // to_chars ignores the locale, so the decimal point stays a dot, and it writes no terminator;
    // coordinates up to 1005.0000 take 9 characters, leaving room for the zero.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
    *r.ptr = '\0';
    pair(out, code, buf);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: dxfgen LINES OUT.dxf\n", stderr);
        return 2;
    }
    const long lines = std::strtol(argv[1], nullptr, 10);
    std::FILE* f = std::fopen(argv[2], "wb");
    if (lines < 0 || !f) {
        std::perror(argv[2]);
        return 1;
    }
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> where(0, 1000), turn(0, 6.283185307179586);
    std::string out;
    pair(out, "  0", "SECTION");
    pair(out, "  2", "HEADER");
    pair(out, "  9", "$ACADVER");
    pair(out, "  1", "AC1009");
    pair(out, "  0", "ENDSEC");
    pair(out, "  0", "SECTION");
    pair(out, "  2", "ENTITIES");
    for (long i = 0; i < lines; ++i) {
        // Separate declarators are evaluated left to right, which fixes the order of the draws; as
        // arguments of one call their order would be unspecified.
        const double x = where(random), y = where(random), a = turn(random);
        pair(out, "  0", "LINE");
        pair(out, "  8", "0");
        number(out, " 10", x);
        number(out, " 20", y);
        number(out, " 30", 0);
        // The end lies 5 units from the start at angle a: from (10, 20) with a = 0 it is (15, 20).
        number(out, " 11", x + 5 * std::cos(a));
        number(out, " 21", y + 5 * std::sin(a));
        number(out, " 31", 0);
        // Writing out past 16 MiB keeps memory bounded however many lines are asked for.
        if (out.size() > (std::size_t{1} << 24)) {
            std::fwrite(out.data(), 1, out.size(), f);
            out.clear();
        }
    }
    pair(out, "  0", "ENDSEC");
    pair(out, "  0", "EOF");
    std::fwrite(out.data(), 1, out.size(), f);
    return std::fclose(f) == 0 ? 0 : 1;
}
