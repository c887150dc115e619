#pragma once

#include <chrono>
#include <string>

// Sending a result to a Prometheus Pushgateway: one PUT of the exposition text to the group
// URL/metrics/job/quorvel/instance/INSTANCE, which replaces whatever that instance pushed last.
// A user name and password in the URL are sent as HTTP basic authentication and never shown;
// a URL without them takes them from ~/.netrc where it names the gateway's host, which keeps
// the password off the command line that other users can read.

// Empty when url is an http or https URL that a push can go to; otherwise what is wrong.
std::string pushUrlProblem(const std::string& url);

// The group's URL for instance, without the URL's user name and password: the form to show.
std::string pushGroupUrl(const std::string& url, const std::string& instance);

// Empty when the gateway took the metrics; otherwise the reason, which names no credentials.
// Gives up after timeout, connecting included.
std::string pushMetrics(const std::string& url, const std::string& instance,
                        const std::string& metrics,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));
