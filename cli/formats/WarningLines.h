#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "result/Result.h"

// One Russian line for each condition that may have distorted the result's scores, in the
// order of result.warnings: what was found (the worst of the runs that had it) and the
// threshold it crossed. What they quote of the result's text is shownText.
std::vector<std::string> warningLines(const Result& result);

// A warning's short name, which its line begins with and a legend of marks shows: with what it
// found, where it names that, as the hypervisors of "virtual_machine" ("виртуальная машина
// (KVM)") and the governors of "governor". An identifier of a newer version of the program is
// its own name. Whatever it quotes is shownText.
std::string warningName(std::string_view id, const std::vector<std::string>& found = {});

// Where a warning stands in the order of result/Warnings.h; an unknown one after all of them.
std::size_t warningOrder(std::string_view id);
