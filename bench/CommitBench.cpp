// Putting a generation of 63 EDX files (about 20 KB each) in place together, in a folder that
// already holds 10,000 other files, on a real disk. Plain is the bare replacement (temporary,
// fsync, rename, one fsync of the folder); Steady is CFile and PendingFiles in a process that
// has written there before; FirstRun adds the recovery of the folder that a new run pays.
// The disk's latency drifts with the load of the machine, so Steady and FirstRun run an
// untimed plain generation of the same files just before each iteration: vs_plain is the median
// over the iterations of the iteration's time over that of its plain generation.
#include "platform/core/CFile.h"
#include "platform/core/PendingFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/statfs.h>
#include <system_error>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kOthers = 10000;
constexpr std::size_t kFileBytes = 20 * 1024;
// First-level meshes: 9 rows by 7 columns.
constexpr int kRows = 9;
constexpr int kColumns = 7;

[[noreturn]] void fail(const std::string &what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void writeAll(int fd, const std::string &bytes, const std::string &path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail("write " + path);
        done += static_cast<std::size_t>(n);
    }
}

// An EDX file of the mesh: header, then "<mesh code>,<gamma>,<delta>" lines up to the size.
std::string edxBytes(int mesh) {
    std::string bytes = "Trelvic/EDX File 1.0.0\r\nTKY2JGD parameter Ver.2.1.2\r\n";
    char line[64];
    for (int i = 0;; ++i) {
        const int code = mesh * 10000 + (i / 100 % 100) * 100 + i % 100;
        const double gamma = ((i * 37 + mesh) % 2001 - 1000) / 100.0;
        const double delta = ((i * 53 + mesh * 7) % 2001 - 1000) / 100.0;
        const int n = std::snprintf(line, sizeof line, "%d,%7.2f,%7.2f\r\n", code, gamma, delta);
        if (bytes.size() + static_cast<std::size_t>(n) > kFileBytes)
            break;
        bytes.append(line, static_cast<std::size_t>(n));
    }
    return bytes;
}

struct Setup {
    // Another disk can be chosen with ZENTROVA_BENCH_DIR.
    fs::path folder = fs::path(std::getenv("ZENTROVA_BENCH_DIR") ? std::getenv("ZENTROVA_BENCH_DIR")
                                                                 : "/var/tmp") /
                      "zentrova-bench-commit";
    std::vector<std::string> names;
    std::vector<std::string> contents;
    bool inMemory = false;

    Setup() {
        fs::remove_all(folder);
        fs::create_directories(folder);
        struct statfs fsInfo {};
        inMemory = ::statfs(folder.c_str(), &fsInfo) == 0 && fsInfo.f_type == 0x01021994; // tmpfs
        for (int i = 1; i <= kOthers; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "f%05d.dat", i);
            const std::string path = (folder / name).string();
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0)
                fail("open " + path);
            writeAll(fd, std::string(100, static_cast<char>('a' + i % 26)), path);
            ::close(fd);
        }
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column) {
                const int mesh = (49 + row) * 100 + 36 + column;
                names.push_back(std::to_string(mesh) + ".edx");
                contents.push_back(edxBytes(mesh));
            }
        // The targets exist, so that every generation replaces them.
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string path = (folder / names[i]).string();
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0)
                fail("open " + path);
            writeAll(fd, contents[i], path);
            ::close(fd);
        }
        ::sync();
    }
    ~Setup() { fs::remove_all(folder); }
};

Setup &setup() {
    static Setup s;
    return s;
}

// False, with the benchmark skipped, when the folder is not on a disk.
bool onDisk(benchmark::State &state, const Setup &s) {
    if (s.inMemory)
        state.SkipWithError("the folder is on tmpfs, not on a disk");
    return !s.inMemory;
}

// Seconds on the monotonic clock (<chrono> does not build with the project's execution charset).
double now() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void plainGeneration(const Setup &s) {
    for (std::size_t i = 0; i < s.names.size(); ++i) {
        const std::string target = (s.folder / s.names[i]).string();
        const std::string temporary = (s.folder / ("." + s.names[i] + ".tmp")).string();
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            fail("open " + temporary);
        writeAll(fd, s.contents[i], temporary);
        if (::fsync(fd) != 0)
            fail("fsync " + temporary);
        if (::close(fd) != 0)
            fail("close " + temporary);
        if (::rename(temporary.c_str(), target.c_str()) != 0)
            fail("rename " + temporary);
    }
    const int dir = ::open(s.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0)
        fail("fsync " + s.folder.string());
    ::close(dir);
}

void ourGeneration(const Setup &s) {
    PendingFiles pending;
    for (std::size_t i = 0; i < s.names.size(); ++i) {
        CFile file(FromUtf8((s.folder / s.names[i]).string()),
                   CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        file.Write(s.contents[i].data(), static_cast<UINT>(s.contents[i].size()));
        file.Close(pending);
    }
    pending.Commit();
}

// Runs ours as the iteration, each after a plain generation outside the timing.
template <class Ours> void paired(benchmark::State &state, const Setup &s, Ours ours) {
    std::vector<double> ratios;
    for (auto _ : state) {
        state.PauseTiming();
        const double plainStart = now();
        plainGeneration(s);
        const double plainSeconds = now() - plainStart;
        state.ResumeTiming();
        const double start = now();
        ours();
        ratios.push_back((now() - start) / plainSeconds);
    }
    state.counters["files"] = static_cast<double>(s.names.size());
    if (!ratios.empty()) {
        const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
        std::nth_element(ratios.begin(), middle, ratios.end());
        state.counters["vs_plain"] = *middle;
    }
}

void BM_Plain(benchmark::State &state) {
    const Setup &s = setup();
    if (!onDisk(state, s))
        return;
    for (auto _ : state)
        plainGeneration(s);
    state.counters["files"] = static_cast<double>(s.names.size());
}

void BM_Steady(benchmark::State &state) {
    const Setup &s = setup();
    if (!onDisk(state, s))
        return;
    // The process has written into the folder before.
    ourGeneration(s);
    paired(state, s, [&] { ourGeneration(s); });
}

void BM_FirstRun(benchmark::State &state) {
    const Setup &s = setup();
    if (!onDisk(state, s))
        return;
    const CString folder = FromUtf8(s.folder.string());
    paired(state, s, [&] {
        PendingFiles::RecoverFolder(folder);
        ourGeneration(s);
    });
}

BENCHMARK(BM_Plain)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);
BENCHMARK(BM_Steady)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);
BENCHMARK(BM_FirstRun)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

} // namespace
