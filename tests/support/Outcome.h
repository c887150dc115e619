#pragma once

#include <string>

// What a part of the console printed and the status it ended with: a command or a run driven in
// this process, or quorvel-cli started as a child (tests/e2e/CliProgramTest.cpp), whose status
// is -1 when it did not exit normally.
struct Outcome {
    int status;
    std::string out, err;
};
