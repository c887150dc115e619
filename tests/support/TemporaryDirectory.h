#pragma once

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// A new, empty directory under the system's temporary directory, removed with all it holds when
// the test is done. Tests write their files here, "Quorvel.txt" above all, so that no run of the
// tests leaves anything behind or finds another run's files.
class TemporaryDirectory {
public:
    explicit TemporaryDirectory(const std::string& prefix = "quorvel-test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        // Canonical: a program started in it names its files by their real path, as getcwd
        // gives it, and tests compare those names.
        path_ = std::filesystem::canonical(pattern);
    }
    ~TemporaryDirectory() {
        // A test that took the write permission away to make a write fail still gets it cleaned.
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
