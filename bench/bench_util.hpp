#pragma once
// Small helpers shared by the whole-program benchmark drivers.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Stats {
    double median_ms;
    double min_ms;
    double max_ms;
};

inline Stats measure(int runs, const std::function<void()>& setup, const std::function<void()>& work) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        if (setup) setup();
        auto t0 = std::chrono::steady_clock::now();
        work();
        auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

inline void print_row(const std::string& work, const Stats& s, const std::string& ref_name = {},
                      const Stats* ref = nullptr) {
    std::printf("| %-46s | %9.1f ms | %7.1f-%-7.1f |", work.c_str(), s.median_ms, s.min_ms, s.max_ms);
    if (ref) std::printf(" %-36s | %5.2fx |", ref_name.c_str(), s.median_ms / ref->median_ms);
    std::printf("\n");
}

// A memory line of /proc/self/status ("VmRSS: %ld kB"), in MiB.
inline double status_mib(const char* format) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double mib = 0;
    while (std::fgets(line, sizeof line, f)) {
        long kb;
        if (std::sscanf(line, format, &kb) == 1) mib = kb / 1024.0;
    }
    std::fclose(f);
    return mib;
}

// Resident memory of this process now, and its peak so far, in MiB.
inline double rss_mib() { return status_mib("VmRSS: %ld kB"); }
inline double peak_rss_mib() { return status_mib("VmHWM: %ld kB"); }

}  // namespace bench
