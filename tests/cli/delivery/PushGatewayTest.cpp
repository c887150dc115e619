/*
 * Checks how a push address is turned into the grouping URL, which addresses are accepted, and
 * that a push ends by itself when no answer comes. The first two parts work on strings alone. The
 * last opens a listening socket on the loopback interface, pushes to it with a short time limit,
 * and looks at both the reason given and the time spent.
 */
#include "cli/delivery/PushGateway.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

// The push itself goes to Debian's real Pushgateway in push-gateway.sh; here the URLs, and a
// gateway that never answers.
namespace {

struct GroupCase {
    std::string url, instance, group;
};

TEST(PushGroupUrl, AppendsTheGroupAndHidesTheCredentials) {
    // A missing scheme becomes http, and a trailing slash is not doubled. In the fourth case the
    // user, password and fragment are dropped, the prefix is kept, and the query moves behind the
    // added path: /prefix/?x=1#top ends as /prefix/metrics/...?x=1.
    const GroupCase cases[] = {
        {"http://gw:9091", "node1", "http://gw:9091/metrics/job/quorvel/instance/node1"},
        {"http://gw:9091/", "node1", "http://gw:9091/metrics/job/quorvel/instance/node1"},
        {"gw:9091", "node1", "http://gw:9091/metrics/job/quorvel/instance/node1"},
        {"https://user:pa%3Ass@gw/prefix/?x=1#top", "a b",
         "https://gw/prefix/metrics/job/quorvel/instance/a%20b?x=1"},
        {"http://user@gw:9091", "web-01.example.org",
         "http://gw:9091/metrics/job/quorvel/instance/web-01.example.org"},
        // A '/' cannot be escaped in a path: the gateway takes the value in base64url instead.
        {"http://gw:9091", "rack 1/node 7",
         "http://gw:9091/metrics/job/quorvel/instance@base64/cmFjayAxL25vZGUgNw=="},
        {"http://gw:9091", "Узел?",
         "http://gw:9091/metrics/job/quorvel/instance/%d0%a3%d0%b7%d0%b5%d0%bb%3f"},
    };
    for (const GroupCase& c : cases) EXPECT_EQ(pushGroupUrl(c.url, c.instance), c.group) << c.url;
}

TEST(PushUrlProblem, OnlyHttpAndHttpsUrls) {
    EXPECT_TRUE(checkPushUrl("http://gw:9091").done());
    EXPECT_TRUE(checkPushUrl("https://gw").done());
    EXPECT_TRUE(checkPushUrl("localhost:9091").done());
    EXPECT_FALSE(checkPushUrl("ftp://gw/").done());
    EXPECT_FALSE(checkPushUrl("file:///etc/passwd").done());
    EXPECT_FALSE(checkPushUrl("").done());
    // 99999 is beyond 65535, the largest TCP port, so a good scheme and host are not enough.
    EXPECT_FALSE(checkPushUrl("http://gw:99999").done());
}

TEST(PushMetrics, GivesUpWhenTheGatewayNeverAnswers) {
    // A socket that listens but never accepts: the connection is made, no answer comes.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // The port stays zero, so bind picks a free one and parallel runs do not collide; getsockname
    // then reads back the number needed for the URL.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    // Once the socket listens, the kernel completes connections into its backlog without accept,
    // so the push gets past connecting and is left waiting for the response.
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    const auto start = std::chrono::steady_clock::now();
    const PushOutcome push =
        pushMetrics(url, "node1", "quorvel_k 2\n", std::chrono::milliseconds(300));
    const std::string why = push.reason();
    const auto waited = std::chrono::steady_clock::now() - start;
    close(listener);
    // The first letter is left out so that both "Timed out" and "timed out" match. The five
    // seconds below are far above the 300 ms limit, to leave room for a slow machine.
    EXPECT_NE(why.find("imed out"), std::string::npos) << why;
    EXPECT_LT(waited, std::chrono::seconds(5));
}

}  // namespace
