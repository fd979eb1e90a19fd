// What the benchmarks measure of their own process (CPU time, peak memory, memory still free),
// and a run of one measurement in a process of its own, on Linux and on Windows.
#pragma once

#include <cstdio>
#include <exception>
#include <functional>
#include <iostream>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace bench {

struct CpuTime {
    double user = 0;
    double system = 0;
};

#ifdef _WIN32

inline CpuTime cpuTime() {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return {};
    const auto seconds = [](const FILETIME& t) {
        return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return {seconds(user), seconds(kernel)};
}

inline double peakMegabytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

inline double availableMegabytes() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return 0;
    return static_cast<double>(status.ullAvailPhys) / (1024.0 * 1024.0);
}

// Windows has no fork: the measurement runs in this process, and the peak memory it reports is
// the largest of this and every earlier measurement (run one at a time for each its own).
inline int runIsolated(const char* name, const std::function<int()>& measure) {
    try {
        return measure();
    } catch (const std::exception& e) {
        std::cerr << name << ": " << e.what() << "\n";
        return 1;
    }
}

#else

inline CpuTime cpuTime() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

inline double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

inline double availableMegabytes() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    double kilobytes = 0;
    while (meminfo >> key >> kilobytes) {
        if (key == "MemAvailable:") return kilobytes / 1024.0;
        meminfo.ignore(256, '\n');
    }
    return 0;
}

// In a child process, so that the peak memory it reports is its own.
inline int runIsolated(const char* name, const std::function<int()>& measure) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        try {
            _exit(measure());
        } catch (const std::exception& e) {
            std::cerr << name << ": " << e.what() << "\n";
            _exit(1);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

#endif

}  // namespace bench
