// The command lines of the commands beside the run (history, compare, report: the table of
// cli/commands/Commands.cpp): any arguments end in an exit status and text, never a crash. The
// first byte picks the command by its place in the table, the rest are its arguments,
// separated by NUL bytes. Each runs in a directory of its own that holds a result and a results
// file to name; arguments that would reach outside it are left alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/Console.h"
#include "cli/commands/Commands.h"
#include "log/RecordFile.h"
#include "result/ResultJson.h"

namespace {

// The commands' working directory, made once and removed when the process ends. The fuzzer
// itself stays where it was started: it reads its corpus by relative names.
class Sandbox {
public:
    Sandbox() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvel-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
        const Inside inside(*this);
        Result result;
        result.version = "1.0";
        result.reference = {"Эталон", {100, 200, 300}};
        result.runs.push_back({2, 1.5, {110, 190, 320}, {}, {}, {}});
        std::ofstream("a.json") << toJson(result).dump();
        result.runs.front().scores = {90, 210, 280};
        std::ofstream("b.json") << toJson(result).dump();
        appendRecord(kResultsFileName, {"24.12.2026", "20:01:02"}, "110", "190", "320");
    }
    ~Sandbox() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    // In the sandbox for as long as it lives.
    class Inside {
    public:
        explicit Inside(const Sandbox& sandbox) : previous_(std::filesystem::current_path()) {
            std::filesystem::current_path(sandbox.path_);
        }
        ~Inside() { std::filesystem::current_path(previous_); }
        Inside(const Inside&) = delete;
        Inside& operator=(const Inside&) = delete;

    private:
        std::filesystem::path previous_;
    };

private:
    std::filesystem::path path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Sandbox sandbox;
    if (size == 0) return 0;
    const std::span<const Command> all = commands();
    std::vector<std::string> arguments{"quorvel-cli", std::string(all[data[0] % all.size()].name)};
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (std::size_t start = 0; start <= rest.size();) {
        const std::size_t end = std::min(rest.find('\0', start), rest.size());
        arguments.emplace_back(rest.substr(start, end - start));
        start = end + 1;
    }
    for (const std::string& argument : arguments)
        if (argument.find('/') != std::string::npos || argument.find("..") != std::string::npos)
            return 0;

    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::ostringstream out, err;
    const Console console{out, err, false};
    const Sandbox::Inside inside(sandbox);
    runCommand(static_cast<int>(arguments.size()), argv.data(), console);
    return 0;
}
