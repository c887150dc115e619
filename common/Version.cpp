#include "common/Version.h"

// The build gives this one file the version, so that a new version recompiles nothing else.
std::string_view programVersion() {
    return QUORVEL_VERSION;
}
