/*
 * Dumps the result's JSON tree indented by two blanks, non-ASCII text unescaped.
 */
#include "cli/formats/JsonFormat.h"

#include "result/ResultJson.h"

std::string resultJson(const Result& result, const TextLayout&) {
    return toJson(result).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
           '\n';
}
