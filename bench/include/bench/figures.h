#pragma once

// What the benchmarks that print ratios share: the figures the ratios are made of, medians,
// wall time, and this process's resident memory.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// Figures the ratios at the end are made of, by name ("open/1000000").
inline std::map<std::string, double>& figures() {
    static std::map<std::string, double> f;
    return f;
}
inline std::string key(std::string_view what, std::int64_t lines) {
    return std::string(what) + "/" + std::to_string(lines);
}
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
inline double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Prints "label  a / b = a/b", and the goal where there is one (a goal of 0 is none: the
// ratio only shows where something stands); nothing when a figure is missing.
inline void printRatio(const std::string& label, const std::string& a, const std::string& b,
                       double goal) {
    auto& f = figures();
    if (f.count(a) == 0 || f.count(b) == 0 || f[b] <= 0) return;
    std::printf("%-46s %8.3f / %8.3f = %5.2f", label.c_str(), f[a], f[b], f[a] / f[b]);
    if (goal > 0) std::printf(" (goal <= %.2f)", goal);
    std::printf("\n");
}

// Resident and peak resident bytes of this process, from /proc/self/status.
struct Resident {
    long now = 0;
    long peak = 0;
};
inline Resident resident() {
    Resident r;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            long kb = 0;
            if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) r.now = kb * 1024;
            if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) r.peak = kb * 1024;
        }
        std::fclose(f);
    }
    return r;
}
// Starts the peak over from what is resident now.
inline void resetPeak() {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

}  // namespace bench
