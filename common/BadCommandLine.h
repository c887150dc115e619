#pragma once

#include <string>
#include <string_view>

// What a program (or a command, "quorvel-cli compare") writes on a bad command line, as GNU
// tools write it: "PROGRAM: ERROR" and where the usage is, "Подробнее: PROGRAM --help". The
// whole usage would bury the one line that says what is wrong.
std::string badCommandLineText(std::string_view program, std::string_view error);
