#pragma once

#include <stdexcept>

// The floating errors that end a command. Their messages are the ones a user of the program
// sees in the error box, so they read like the run time's own texts.
class FloatingPointError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FloatingPointOverflow : public FloatingPointError {
public:
    FloatingPointOverflow() : FloatingPointError("Floating point overflow") {}
};

class FloatingPointInvalidOperation : public FloatingPointError {
public:
    FloatingPointInvalidOperation() : FloatingPointError("Invalid floating point operation") {}
};

class FloatingPointDivisionByZero : public FloatingPointError {
public:
    FloatingPointDivisionByZero() : FloatingPointError("Floating point division by zero") {}
};
