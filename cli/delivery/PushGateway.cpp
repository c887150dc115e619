/*
 * Sends metrics text over HTTP PUT with libcurl and reports the outcome as a value. A URL passes
 * through parseUrl, which checks it, then target, which lifts out the credentials and appends the
 * group's path. pushMetrics runs these steps in that order, because target does not look at the
 * check's result. During the transfer libcurl calls readBody for the text to send and keepAnswer
 * for the reply, each working on a local of pushMetrics.
 */
#include "cli/delivery/PushGateway.h"

#include <algorithm>
#include <memory>
#include <optional>

#include <curl/curl.h>
#include <openssl/evp.h>

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct EasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
// Strings that libcurl allocates go back through curl_free, since its allocator need not be the
// program's.
struct TextDeleter {
    void operator()(char* text) const { curl_free(text); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;
using Text = std::unique_ptr<char, TextDeleter>;

// The static local makes the global setup run once, on the first URL parsed, even when several
// threads arrive together.
void initializeCurl() {
    static const CURLcode initialized = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)initialized;  // a failure shows in curl_easy_init
}

// Gives nullopt for a part the URL lacks as well as for a failed read, so "no user" differs from
// an empty one.
std::optional<std::string> urlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK) return std::nullopt;
    const Text owned(text);
    return std::string(text);
}

// A URL without a scheme, "gateway:9091", means http, as for the Prometheus clients.
struct ParsedUrl {
    Url url;
    PushOutcome check;
};

ParsedUrl parseUrl(const std::string& text) {
    initializeCurl();
    ParsedUrl parsed{Url(curl_url()), {}};
    if (!parsed.url) {
        parsed.check = PushFailure{.reason = "нет памяти"};
        return parsed;
    }
    // Schemes libcurl does not know are let through here, so that the check below can name them in
    // its reason.
    const CURLUcode code = curl_url_set(parsed.url.get(), CURLUPART_URL, text.c_str(),
                                        CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME);
    if (code != CURLUE_OK) {
        parsed.check =
            PushFailure{.reason = std::string("неверный URL (") + curl_url_strerror(code) + ")"};
        return parsed;
    }
    const std::string scheme = urlPart(parsed.url.get(), CURLUPART_SCHEME).value_or("");
    if (scheme != "http" && scheme != "https")
        parsed.check =
            PushFailure{.reason = "нужен URL с http:// или https://, а не " + scheme + "://"};
    return parsed;
}

// base64url, which the gateway takes for a label value that holds a '/'.
std::string base64Url(const std::string& text) {
    // Every three bytes, or a started three, become four characters, and one more holds the NUL
    // that EVP_EncodeBlock writes. For "a/b" that is 4 * 1 + 1 = 5; the length returned is 4 and
    // the resize leaves "YS9i".
    std::string encoded(4 * ((text.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                       reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    encoded.resize(static_cast<std::size_t>(length));
    std::replace(encoded.begin(), encoded.end(), '+', '-');
    std::replace(encoded.begin(), encoded.end(), '/', '_');
    return encoded;
}

std::string instancePath(const std::string& instance) {
    if (instance.find('/') != std::string::npos) return "instance@base64/" + base64Url(instance);
    // Percent-encoding keeps the name one path segment: "web 1" becomes "instance/web%201".
    const Text escaped(
        curl_easy_escape(nullptr, instance.c_str(), static_cast<int>(instance.size())));
    return "instance/" + std::string(escaped ? escaped.get() : "");
}

// Turns the gateway's base URL into the group's, and takes the credentials out of it.
struct Target {
    Url url;
    std::optional<std::string> user, password;
};

Target target(const std::string& base, const std::string& instance) {
    ParsedUrl parsed = parseUrl(base);
    Target t{std::move(parsed.url), {}, {}};
    CURLU* url = t.url.get();
    // Both are read decoded, before the lines below clear them from the URL; "p%40ss" is sent as
    // "p@ss".
    t.user = urlPart(url, CURLUPART_USER, CURLU_URLDECODE);
    t.password = urlPart(url, CURLUPART_PASSWORD, CURLU_URLDECODE);
    curl_url_set(url, CURLUPART_USER, nullptr, 0);
    curl_url_set(url, CURLUPART_PASSWORD, nullptr, 0);
    curl_url_set(url, CURLUPART_FRAGMENT, nullptr, 0);

    // Trailing slashes go, so that the joined path has no "//": "/" becomes "" and "/base/"
    // becomes "/base".
    std::string path = urlPart(url, CURLUPART_PATH).value_or("/");
    while (!path.empty() && path.back() == '/') path.pop_back();
    path += "/metrics/job/quorvel/" + instancePath(instance);
    // Set without CURLU_URLENCODE, as the instance is already escaped and its '%' must not be
    // encoded again.
    curl_url_set(url, CURLUPART_PATH, path.c_str(), 0);
    return t;
}

// Refers to the caller's text without a copy, so the text must outlive the transfer.
struct Upload {
    const std::string& text;
    std::size_t sent = 0;
};

std::size_t readBody(char* buffer, std::size_t size, std::size_t count, void* data) {
    Upload& upload = *static_cast<Upload*>(data);
    // With 10 bytes left and room for 4, successive calls give 4, 4, 2 and then 0, which tells
    // libcurl the body has ended.
    const std::size_t length = std::min(size * count, upload.text.size() - upload.sent);
    std::copy_n(upload.text.data() + upload.sent, length, buffer);
    upload.sent += length;
    return length;
}

// The gateway explains a refusal in its answer's body; its first line is enough.
std::size_t keepAnswer(char* buffer, std::size_t size, std::size_t count, void* data) {
    std::string& answer = *static_cast<std::string*>(data);
    constexpr std::size_t kLimit = 300;
    if (answer.size() < kLimit)
        answer.append(buffer, std::min(size * count, kLimit - answer.size()));
    // Reports all bytes as taken even when some are dropped, since a smaller count would make
    // libcurl abort the transfer. With 250 held and 100 arriving, 50 are kept.
    return size * count;
}

std::string firstLine(const std::string& text) {
    // Without a line break find gives npos, and substr then takes the whole text.
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

}  // namespace

PushOutcome checkPushUrl(const std::string& url) {
    return parseUrl(url).check;
}

std::string pushGroupUrl(const std::string& url, const std::string& instance) {
    const Target t = target(url, instance);
    return urlPart(t.url.get(), CURLUPART_URL).value_or(std::string());
}

PushOutcome pushMetrics(const std::string& url, const std::string& instance,
                        const std::string& metrics, std::chrono::milliseconds timeout) {
    if (PushOutcome check = checkPushUrl(url); !check.done()) return check;
    const Target t = target(url, instance);
    const std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    const std::unique_ptr<curl_slist, ListDeleter> headers(curl_slist_append(
        curl_slist_append(nullptr, "Content-Type: text/plain; version=0.0.4; charset=utf-8"),
        "Expect:"));  // no wait for a "100 Continue" that the gateway does not send
    if (!curl || !headers)
        return PushFailure{.kind = PushFailure::Kind::NoCurl, .reason = "libcurl не запустилась"};

    Upload upload{metrics};
    std::string answer;
    char error[CURL_ERROR_SIZE] = "";
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_CURLU, t.url.get());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    if (t.user) curl_easy_setopt(c, CURLOPT_USERNAME, t.user->c_str());
    if (t.password) curl_easy_setopt(c, CURLOPT_PASSWORD, t.password->c_str());
    // Without credentials in the URL, ~/.netrc may hold them, out of the process list.
    if (!t.user && !t.password)
        curl_easy_setopt(c, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_OPTIONAL));
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readBody);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    // The known size lets libcurl send a Content-Length instead of a chunked body.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(metrics.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, keepAnswer);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    // Covers the whole transfer; libcurl reads 0 as no limit.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);

    const CURLcode code = curl_easy_perform(c);
    // The buffer starts empty, so text in it is libcurl's detailed message; otherwise the code's
    // general one serves.
    if (code != CURLE_OK)
        return PushFailure{.kind = PushFailure::Kind::Transfer,
                           .reason = *error != '\0' ? error : curl_easy_strerror(code)};
    // An HTTP error status still counts as a completed transfer, so it is judged here. Redirects
    // are not followed, and a 3xx is Refused too.
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200 && status < 300) return PushOutcome();
    const std::string why = firstLine(answer);
    return PushFailure{
        .kind = PushFailure::Kind::Refused,
        .reason = "HTTP " + std::to_string(status) + (why.empty() ? "" : ": " + why)};
}
