#include "Windows1251.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <iconv.h>

std::string windows1251ToUtf8(std::string_view bytes) {
    const iconv_t converter = iconv_open("UTF-8", "WINDOWS-1251");
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("no Windows-1251 conversion: ") +
                                 std::strerror(errno));
    std::unique_ptr<void, int (*)(iconv_t)> closer(converter, iconv_close);

    std::string out;
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char buffer[256];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t done = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, sizeof buffer - outLeft);
        if (done != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
        // Every byte but one is a whole character, so only an unassigned byte stops here.
        out += "\xEF\xBF\xBD";
        ++in;
        --inLeft;
    }
    return out;
}
