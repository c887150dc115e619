#pragma once

#include <string_view>

// The version of the programs, as the project states it: "1.0.1.3".
std::string_view programVersion();
