#pragma once

#include <chrono>
#include <string>
#include <utility>

// Sending a result to a Prometheus Pushgateway: one PUT of the exposition text to the group
// URL/metrics/job/quorvel/instance/INSTANCE, which replaces whatever that instance pushed last.
// A user name and password in the URL are sent as HTTP basic authentication and never shown;
// a URL without them takes them from ~/.netrc where it names the gateway's host, which keeps
// the password off the command line that other users can read.

// Why a push did not reach the gateway, or why a URL cannot take one.
struct PushFailure {
    enum class Kind {
        BadUrl,    // not an http or https URL that a push can go to
        NoCurl,    // libcurl could not start
        Transfer,  // connecting or sending failed or took longer than the timeout
        Refused,   // the gateway answered with a status other than 2xx
    };
    Kind kind = Kind::BadUrl;
    std::string reason;  // in Russian, or libcurl's own words; it names no credentials
};

// What became of a push, or of the look at its URL: done, or the failure.
class PushOutcome {
public:
    PushOutcome() = default;
    // Not explicit, so that a function that fails returns its PushFailure as it is.
    PushOutcome(PushFailure failure) : failed_(true), failure_(std::move(failure)) {}

    bool done() const { return !failed_; }
    const PushFailure& failure() const { return failure_; }        // where not done
    const std::string& reason() const { return failure_.reason; }  // where not done

private:
    bool failed_ = false;
    PushFailure failure_{};
};

// Done when url is an http or https URL that a push can go to; otherwise what is wrong.
PushOutcome checkPushUrl(const std::string& url);

// The group's URL for instance, without the URL's user name and password: the form to show.
std::string pushGroupUrl(const std::string& url, const std::string& instance);

// Done when the gateway took the metrics. Gives up after timeout, connecting included.
PushOutcome pushMetrics(const std::string& url, const std::string& instance,
                        const std::string& metrics,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));
