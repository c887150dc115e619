// Start-up of the desktop program against the least Qt Charts program with a window like it
// (minimal_chart_window): from the exec of each program to the first pixels of its window on the
// screen of an X server started here (Xvfb, whose framebuffer is a file that is watched), and
// the peak resident memory of each. The two start in turns, the first of each pair alternating,
// so that a change in the machine's load falls on both alike.
//
// Then the desktop program alone, in turns without a results file and beside one of 200 MB of
// line ends: the window reads the end of "Quorvel.txt" as it starts, and a file that anyone may
// have filled with anything must cost it next to nothing. The file holds no record, so nothing
// would stop a reader that looks for records before the file's start.
//
// Usage: startup_benchmark [--pairs=N] [--quorvel=PROGRAM] [Google Benchmark's options]
//   --quorvel  another build of the desktop program, or a script that runs one
// The counters: time_ratio and memory_ratio, quorvel over the minimal window, are medians of the
// pairs; the times and the peaks (MiB) are medians too. Beside the large file: the times to the
// first paint and the processor times (ms) without and with it, and added_cpu_ms, the median of
// what the file added to a pair's processor time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/ParseNumber.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kDeadline = 30s;
// After its first paint a program runs on for this long before it is ended, so that its peak
// includes what it does just after showing its window.
constexpr auto kSettle = 500ms;

std::string temporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-startup.XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// Starts `arguments` with the given environment, in `directory`, its output thrown away and
// `keepFd` (if any) as its descriptor 3.
pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            const std::string& directory, int keepFd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (keepFd >= 0) posix_spawn_file_actions_adddup2(&actions, keepFd, 3);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    std::vector<char*> argv, envp;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    for (const std::string& variable : environment)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(),
                                   environment.empty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(error));
    return pid;
}

struct Usage {
    double peakMiB;
    double processorMilliseconds;  // user and system
};

// What a program that is ended now used.
Usage endAndMeasure(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto milliseconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return {static_cast<double>(usage.ru_maxrss) / 1024.0,
            milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime)};
}

std::uint32_t bigEndian(const unsigned char* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}

// An X server of the benchmark's own whose screen can be read as memory.
class Screen {
public:
    Screen() : directory_(temporaryDirectory()) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
        // -noreset: a server that starts over as its last client leaves puts the pointer back in
        // the middle of the screen, which then never shows the empty picture again.
        pid_ = spawn({"Xvfb", "-displayfd", "3", "-noreset", "-screen", "0", "1024x768x24",
                      "-nolisten", "tcp", "-fbdir", directory_},
                     {}, directory_, pipeFds[1]);
        close(pipeFds[1]);
        std::string number;
        char c;
        while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
        close(pipeFds[0]);
        if (number.empty()) throw std::runtime_error("Xvfb did not start");
        display_ = ":" + number;
        mapFramebuffer();
        // The pointer, which the server draws into the framebuffer, out of the windows' way.
        int status = 0;
        waitpid(spawn({"xdotool", "mousemove", "1023", "767"}, {"DISPLAY=" + display_}, directory_),
                &status, 0);
        std::this_thread::sleep_for(100ms);
    }
    ~Screen() {
        if (map_ != nullptr) munmap(map_, mapSize_);
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        std::filesystem::remove_all(directory_);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    const std::string& display() const { return display_; }
    const std::string& directory() const { return directory_; }

    std::vector<unsigned char> picture() const { return {pixels(), pixels() + pixelBytes_}; }
    bool shows(const std::vector<unsigned char>& picture) const {
        return std::memcmp(pixels(), picture.data(), pixelBytes_) == 0;
    }

private:
    void mapFramebuffer() {
        const std::string path = directory_ + "/Xvfb_screen0";
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0) throw std::runtime_error("no framebuffer file " + path);
        struct stat info {};
        fstat(fd, &info);
        mapSize_ = static_cast<std::size_t>(info.st_size);
        map_ = static_cast<unsigned char*>(mmap(nullptr, mapSize_, PROT_READ, MAP_SHARED, fd, 0));
        close(fd);
        if (map_ == MAP_FAILED) throw std::runtime_error("cannot map the framebuffer");
        // An XWD file: big-endian header words, the colour map, then the rows.
        const std::uint32_t headerSize = bigEndian(map_);
        const std::uint32_t height = bigEndian(map_ + 20);
        const std::uint32_t bytesPerLine = bigEndian(map_ + 48);
        const std::uint32_t colours = bigEndian(map_ + 76);
        pixelOffset_ = headerSize + colours * 12;
        pixelBytes_ = std::size_t{height} * bytesPerLine;
        if (pixelOffset_ + pixelBytes_ > mapSize_) throw std::runtime_error("odd framebuffer");
    }
    const unsigned char* pixels() const { return map_ + pixelOffset_; }

    std::string directory_;
    pid_t pid_ = -1;
    std::string display_;
    unsigned char* map_ = nullptr;
    std::size_t mapSize_ = 0, pixelOffset_ = 0, pixelBytes_ = 0;
};

struct Start {
    double milliseconds;
    double peakMiB;
    double processorMilliseconds;
};

// Starts a program on the screen, in `directory` (by default the screen's), and waits for its
// window's first pixels.
Start startAndMeasure(Screen& screen, const std::string& program, std::string directory = {}) {
    const std::vector<unsigned char> empty = screen.picture();
    const std::string home = screen.directory();
    const std::vector<std::string> environment = {"DISPLAY=" + screen.display(),
                                                  "PATH=/usr/bin:/bin",
                                                  "LC_ALL=C.UTF-8",
                                                  "LANG=C.UTF-8",
                                                  "HOME=" + home,
                                                  "XDG_RUNTIME_DIR=" + home + "/runtime",
                                                  "QT_QPA_PLATFORM=xcb"};
    if (directory.empty()) directory = home;
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn({program}, environment, directory);
    while (screen.shows(empty)) {
        if (Clock::now() - start > kDeadline) {
            endAndMeasure(pid);
            throw std::runtime_error(program + " showed nothing in 30 s");
        }
        std::this_thread::sleep_for(100us);
    }
    const double milliseconds =
        std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::this_thread::sleep_for(kSettle);
    const Usage usage = endAndMeasure(pid);
    // The next program starts on the empty screen.
    const Clock::time_point ended = Clock::now();
    while (!screen.shows(empty) && Clock::now() - ended < kDeadline)
        std::this_thread::sleep_for(1ms);
    return {milliseconds, usage.peakMiB, usage.processorMilliseconds};
}

std::string quorvelProgram = QUORVEL_PROGRAM;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void startUp(benchmark::State& state) {
    std::optional<Screen> screen;
    try {
        screen.emplace();
        mkdir((screen->directory() + "/runtime").c_str(), 0700);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    std::vector<double> times[2], peaks[2], timeRatios, memoryRatios;
    const std::array<std::string, 2> programs{quorvelProgram, MINIMAL_PROGRAM};
    bool quorvelFirst = true;
    for (auto _ : state) {
        std::array<Start, 2> starts{};
        try {
            for (int turn = 0; turn < 2; ++turn) {
                const int which = (turn == 0) == quorvelFirst ? 0 : 1;
                starts[which] = startAndMeasure(*screen, programs[which]);
            }
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            return;
        }
        quorvelFirst = !quorvelFirst;
        for (int which = 0; which < 2; ++which) {
            times[which].push_back(starts[which].milliseconds);
            peaks[which].push_back(starts[which].peakMiB);
        }
        timeRatios.push_back(starts[0].milliseconds / starts[1].milliseconds);
        memoryRatios.push_back(starts[0].peakMiB / starts[1].peakMiB);
        state.SetIterationTime(starts[0].milliseconds / 1000);
    }
    state.counters["quorvel_ms"] = median(times[0]);
    state.counters["minimal_ms"] = median(times[1]);
    state.counters["time_ratio"] = median(timeRatios);
    state.counters["quorvel_MiB"] = median(peaks[0]);
    state.counters["minimal_MiB"] = median(peaks[1]);
    state.counters["memory_ratio"] = median(memoryRatios);
}

// 200 MB of line ends as "Quorvel.txt" in `directory`.
void writeLargeResultsFile(const std::string& directory) {
    const std::string path = directory + "/Quorvel.txt";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot create " + path);
    const std::string lineEnds(1 << 20, '\n');
    bool written = true;
    for (int i = 0; i < 200 && written; ++i)
        written = std::fwrite(lineEnds.data(), 1, lineEnds.size(), file) == lineEnds.size();
    if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write " + path);
}

void startUpBesideLargeResultsFile(benchmark::State& state) {
    std::optional<Screen> screen;
    std::string besideFile;
    try {
        screen.emplace();
        mkdir((screen->directory() + "/runtime").c_str(), 0700);
        besideFile = screen->directory() + "/large";
        if (mkdir(besideFile.c_str(), 0700) != 0) throw std::runtime_error("mkdir failed");
        writeLargeResultsFile(besideFile);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    // Without the file, the program starts in the screen's directory, which holds none.
    const std::array<std::string, 2> directories{screen->directory(), besideFile};
    std::vector<double> times[2], processor[2], added;
    bool withoutFirst = true;
    for (auto _ : state) {
        std::array<Start, 2> starts{};
        try {
            for (int turn = 0; turn < 2; ++turn) {
                const int which = (turn == 0) == withoutFirst ? 0 : 1;
                starts[which] = startAndMeasure(*screen, quorvelProgram, directories[which]);
            }
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            return;
        }
        withoutFirst = !withoutFirst;
        for (int which = 0; which < 2; ++which) {
            times[which].push_back(starts[which].milliseconds);
            processor[which].push_back(starts[which].processorMilliseconds);
        }
        added.push_back(starts[1].processorMilliseconds - starts[0].processorMilliseconds);
        state.SetIterationTime(starts[1].milliseconds / 1000);
    }
    state.counters["without_file_ms"] = median(times[0]);
    state.counters["beside_file_ms"] = median(times[1]);
    state.counters["without_file_cpu_ms"] = median(processor[0]);
    state.counters["beside_file_cpu_ms"] = median(processor[1]);
    state.counters["added_cpu_ms"] = median(added);
}

}  // namespace

int main(int argc, char** argv) {
    int pairs = 20;
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--pairs=", 8) == 0)
            pairs = std::max(1, parseNumber<int>(argv[i] + 8).value_or(1));
        else if (std::strncmp(argv[i], "--quorvel=", 10) == 0)
            quorvelProgram = argv[i] + 10;
        else
            arguments.push_back(argv[i]);
    }
    int count = static_cast<int>(arguments.size());
    benchmark::RegisterBenchmark("StartUp/exec_to_first_paint", startUp)
        ->Iterations(pairs)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("StartUp/beside_200MB_results_file", startUpBesideLargeResultsFile)
        ->Iterations(pairs)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
