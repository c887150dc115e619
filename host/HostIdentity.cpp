/*
 * Collects what names a machine: two values straight from procfs, an ID derived from the machine
 * ID, and the system's display name from os-release. The derivation parses both IDs into 16 bytes,
 * hashes one under the other and prints the result as 32 lowercase hexadecimal digits. A part that
 * cannot be read or parsed leaves its own field empty and the others untouched.
 */
#include "host/HostIdentity.h"

#include <array>
#include <cctype>
#include <fstream>
#include <string_view>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "host/SysFiles.h"

namespace {

using Id128 = std::array<unsigned char, 16>;

// 32 hexadecimal digits; an empty or "uninitialized" machine ID is none.
std::optional<Id128> parseId(std::string_view text) {
    Id128 id{};
    // The exact length also keeps i / 2 below within the 16 bytes.
    if (text.size() != 2 * id.size()) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return std::nullopt;
        // Two digits fill a byte, the high one first: "7f" stores 0x07, then 0x07 << 4 | 0x0F =
        // 0x7F.
        id[i / 2] = static_cast<unsigned char>(id[i / 2] << 4 | digit);
    }
    return id;
}

// systemd's sd_id128_get_machine_app_specific(): HMAC-SHA256 keyed with the machine ID over
// the application's ID, cut to 128 bits and marked as a version 4 UUID.
std::optional<std::string> applicationSpecificId(const std::filesystem::path& machineIdFile) {
    const auto text = readFirstLine(machineIdFile);
    if (!text) return std::nullopt;
    const auto machine = parseId(*text);
    const auto application = parseId(kQuorvelApplicationId);
    if (!machine || !application) return std::nullopt;

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), machine->data(), static_cast<int>(machine->size()), application->data(),
             application->size(), digest, &length) == nullptr ||
        length < 16)
        return std::nullopt;
    // The high four bits become the version, 4, and the low four stay: 0xAB turns into 0x4B.
    digest[6] = static_cast<unsigned char>((digest[6] & 0x0F) | 0x40);
    // The top two bits become the UUID variant, 10: 0xFF turns into 0xBF.
    digest[8] = static_cast<unsigned char>((digest[8] & 0x3F) | 0x80);

    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (std::size_t i = 0; i < 16; ++i) {
        id += kHex[digest[i] >> 4];
        id += kHex[digest[i] & 0x0F];
    }
    return id;
}

// A value of os-release(5): shell-like, in double or single quotes or bare, with backslash
// escapes inside double quotes.
std::string unquote(std::string_view value) {
    // Backslashes stay literal between single quotes, so this text is returned without the
    // unescaping below.
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
        return std::string(value.substr(1, value.size() - 2));
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::string(value);
    std::string text;
    value = value.substr(1, value.size() - 2);
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Skips the backslash and keeps what follows it; one at the very end has nothing to escape
        // and is kept itself.
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        text += value[i];
    }
    return text;
}

std::optional<std::string> prettyName(const std::filesystem::path& root) {
    // The file in /etc wins; /usr/lib holds the vendor's when /etc has none.
    for (const char* file : {"etc/os-release", "usr/lib/os-release"}) {
        std::ifstream in(root / file);
        // Only a file that does not open passes the search on; one that opens without the key ends
        // it with no name.
        if (!in) continue;
        for (std::string line; std::getline(in, line);) {
            constexpr std::string_view kKey = "PRETTY_NAME=";
            if (!std::string_view(line).starts_with(kKey)) continue;
            // Must come before unquote, which recognises quotes only when the closing one is the
            // last character.
            while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
                line.pop_back();
            std::string name = unquote(std::string_view(line).substr(kKey.size()));
            if (name.empty()) return std::nullopt;
            return name;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

HostIdentity readHostIdentity(const std::filesystem::path& root) {
    // The values follow the field order of HostIdentity; all four have the same type, so a swap
    // would still compile.
    return {readFirstLine(root / "proc/sys/kernel/hostname"),
            applicationSpecificId(root / "etc/machine-id"),
            readFirstLine(root / "proc/sys/kernel/osrelease"), prettyName(root)};
}
