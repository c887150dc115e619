/*
 * Serializes a result with two-space indents, replacing malformed UTF-8 where dump would throw.
 */
#include "cli/formats/JsonFormat.h"

#include "result/ResultJson.h"

void printJson(std::ostream& out, const Result& result) {
    out << toJson(result).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
        << '\n';
}
