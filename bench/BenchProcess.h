// What the benchmarks measure of their own process (CPU time, resident and peak memory, memory
// still free), and a run of one measurement in a process of its own, on Linux and on Windows.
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
#include <malloc.h>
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

inline PROCESS_MEMORY_COUNTERS memoryCounters() {
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters;
}

inline double residentMegabytes() {
    return static_cast<double>(memoryCounters().WorkingSetSize) / (1024.0 * 1024.0);
}

inline double peakMegabytes() {
    return static_cast<double>(memoryCounters().PeakWorkingSetSize) / (1024.0 * 1024.0);
}

// Windows cannot reset the peak: it stays the process's largest so far.
inline void resetPeak() {}

inline void trimHeap() { _heapmin(); }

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

// A line of /proc/self/status in MB; -1 without it.
inline double statusMegabytes(const char* key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::string(key).size())) / 1024.0;
    return -1;
}

inline double residentMegabytes() { return statusMegabytes("VmRSS:"); }

inline double peakMegabytes() {
    if (const double peak = statusMegabytes("VmHWM:"); peak >= 0) return peak;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The peak starts again from what the process holds now.
inline void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

inline void trimHeap() { ::malloc_trim(0); }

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
