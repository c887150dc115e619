#pragma once

#include <string>
#include <utility>

// Whether a command line, or one option of it, is good; where it is not, the one line that
// says what is wrong, which badCommandLineText (common/BadCommandLine.h) puts after the
// program's name. A good one carries no text at all, so that no caller tells the two apart by
// an empty line.
class CommandLineCheck {
public:
    CommandLineCheck() = default;  // good
    static CommandLineCheck good() { return {}; }
    static CommandLineCheck bad(std::string error) { return CommandLineCheck(std::move(error)); }

    bool isGood() const { return !bad_; }
    const std::string& error() const { return error_; }  // where not good

private:
    explicit CommandLineCheck(std::string error) : bad_(true), error_(std::move(error)) {}

    bool bad_ = false;
    std::string error_;
};
