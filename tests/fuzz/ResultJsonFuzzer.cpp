// The result JSON reader: any bytes are a result or a ResultError, nothing else; and a result
// that was read, written and read again writes the same JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "result/ResultJson.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Result result;
    try {
        result = readResult(text);
    } catch (const ResultError&) {
        return 0;
    }
    const std::string written = toJson(result).dump();
    try {
        if (toJson(readResult(written)).dump() != written) std::abort();
    } catch (const ResultError&) {
        std::abort();  // what the program wrote, it must read
    }
    return 0;
}
