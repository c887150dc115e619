#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Which machine a result comes from, as the system names it; a field is empty where the
// system does not tell. Everything is read under root, which tests replace with a fixture.
struct HostIdentity {
    std::optional<std::string> hostname;  // the kernel's host name
    // Stable across boots and reinstalls of Quorvel, yet not the machine ID itself, which
    // systemd asks programs never to publish: the machine ID's application-specific form for
    // Quorvel, as `systemd-id128 machine-id --app-specific=` kQuorvelApplicationId prints it.
    std::optional<std::string> id;
    std::optional<std::string> kernel;  // the kernel's release, as `uname -r` prints it
    std::optional<std::string> os;      // os-release's PRETTY_NAME
};

inline constexpr const char* kQuorvelApplicationId = "73461ee1adc0478783000b397200ffbf";

HostIdentity readHostIdentity(const std::filesystem::path& root = "/");
