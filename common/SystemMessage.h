#pragma once

#include <string>

// The C library's message for an errno in the user's language (LC_MESSAGES of the
// environment), always in UTF-8, as every text of the program is until it is printed.
std::string systemMessage(int error);
