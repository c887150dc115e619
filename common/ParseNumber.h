#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

// A number that is the whole text: no sign but '-', no spaces, nothing left over, and within
// the type's range (a floating one takes "inf" and "nan" too, which callers that need a finite
// value refuse themselves). Integers are decimal.
template <typename Number>
std::optional<Number> parseNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}
