// bench-import: times the import run on a generated district and on multiples of it.
//   bench-import [--dir DIR] [--horario] [FACTOR...]     (factors default to 1 4 16)
// With --horario each factor is imported a second time writing the printable timetable page too,
// and the page's cost is the difference.
// Each factor runs in a child process of its own (on Linux), so that its peak memory is its own. A factor
// whose import would not fit in the memory available now is skipped: the machine is
// shared, and running out of memory would hurt more than this process.
#include "DistrictCase.h"

#include "bench/BenchProcess.h"

#include "import/ImportRun.h"
#include "platform/RunError.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

class SilentFrontEnd : public run::RunFrontEnd {
public:
    void showMessage(const std::string&) override {}
    void setBusy(bool) override {}
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

using bench::availableMegabytes;
using bench::CpuTime;
using bench::cpuTime;
using bench::peakMegabytes;

// Peak memory of the import, with a wide margin: the placed solution rows and the lookup maps
// (the result is written as it is made; 218 MB were measured at factor 1 when it was kept).
constexpr double kMegabytesPerFactor = 300.0;

bool withPage = false;

// The same import again, with the page: what the page adds to the run.
void timePage(const std::filesystem::path& dir, double importAlone) {
    SilentFrontEnd frontEnd;
    const auto page = dir / "horario.html";
    const auto start = std::chrono::steady_clock::now();
    const auto result = importrun::runImport(
        {dir / "centro.xml", dir, [] { return std::string("11/12/2025 10:40:00"); }, page, {}, dir / "historial"}, frontEnd);
    const double both = secondsSince(start);
    if (result.timetablePage.empty()) {
        std::printf("     the page was not written\n");
        return;
    }
    std::printf("     with the page: import %6.1f s, so the page takes %5.1f s (%3.0f %% of the import) | "
                "page %6.1f MB | peak RSS %7.1f MB\n",
                both, both - importAlone, 100.0 * (both - importAlone) / importAlone,
                static_cast<double>(std::filesystem::file_size(page)) / 1e6, peakMegabytes());
    std::fflush(stdout);
}

int runFactor(const std::filesystem::path& base, int factor) {
    const auto dir = base / ("x" + std::to_string(factor));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto size = bench::districtSize(factor);

    auto start = std::chrono::steady_clock::now();
    bench::writeDistrictCase(dir, size);
    const double generation = secondsSince(start);
    const double generationPeak = peakMegabytes();

    SilentFrontEnd frontEnd;
    start = std::chrono::steady_clock::now();
    const CpuTime cpuBefore = cpuTime();
    const auto result = importrun::runImport(
        {dir / "centro.xml", dir, [] { return std::string("11/12/2025 10:40:00"); }, {}, {}, dir / "historial"}, frontEnd);
    const double import = secondsSince(start);
    const CpuTime cpuAfter = cpuTime();
    const double user = cpuAfter.user - cpuBefore.user;
    const double system = cpuAfter.system - cpuBefore.system;
    if (result.outcome != run::RunOutcome::Finished) {
        std::cerr << "x" << factor << ": the import did not finish\n";
        return 1;
    }
    const auto bytes = std::filesystem::file_size(result.resultFile);
    std::printf("x%-3d %6lld teachers %8lld SOLUC rows %7lld ASIGT rows | generate %4.1f s | "
                "import %6.1f s (user %6.1f s, system %5.1f s; %4.1f us/SOLUC row) | "
                "result %6.1f MB | peak RSS %7.1f MB (%.1f MB before the import)\n",
                factor, static_cast<long long>(size.teachers),
                static_cast<long long>(size.solutionRows), static_cast<long long>(size.assignments),
                generation, import, user, system,
                import * 1e6 / static_cast<double>(size.solutionRows),
                static_cast<double>(bytes) / 1e6, peakMegabytes(), generationPeak);
    std::fflush(stdout);
    if (withPage) timePage(dir, import);
    std::filesystem::remove_all(dir);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path base = std::filesystem::temp_directory_path() / "bench-import";
    std::vector<int> factors;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dir" && i + 1 < argc) base = argv[++i];
        else if (arg == "--horario") withPage = true;
        else if (const int factor = std::atoi(arg.c_str()); factor > 0) factors.push_back(factor);
        else {
            std::cerr << "usage: bench-import [--dir DIR] [--horario] [FACTOR...]\n";
            return 2;
        }
    }
    if (factors.empty()) factors = {1, 4, 16};
    int failures = 0;
    for (const int factor : factors) {
        // The page adds its text and its lessons: about 120 MB more at factor 1.
        const double needed = (kMegabytesPerFactor + (withPage ? 150.0 : 0.0)) * factor;
        const double available = availableMegabytes();
        if (needed > 0.8 * available) {
            std::printf("x%-3d skipped: needs about %.1f GB of memory, %.1f GB available now\n", factor,
                        needed / 1024.0, available / 1024.0);
            std::fflush(stdout);
            continue;
        }
        const std::string name = "x" + std::to_string(factor);
        if (bench::runIsolated(name.c_str(), [&] { return runFactor(base, factor); }) != 0) ++failures;
    }
    return failures == 0 ? 0 : 1;
}
