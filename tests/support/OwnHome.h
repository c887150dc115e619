#pragma once

#include <cstdlib>

#include "tests/support/TemporaryDirectory.h"

// A home of the test program's own, for as long as it runs: what Qt, fontconfig or a program
// that a test starts keeps between runs (a file dialog's history, caches, settings) lands here
// and goes with it, never in the home of whoever runs the tests. XDG_CACHE_HOME is left as it
// is, so that scripts/test can give a whole run one font cache.
class OwnHome {
public:
    OwnHome() : home_("quorvel-home") {
        const std::filesystem::path& home = home_.path();
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
    }

private:
    TemporaryDirectory home_;
};
