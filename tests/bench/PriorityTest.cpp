#include "bench/Priority.h"

#include <algorithm>
#include <cerrno>

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

// Each case runs in a child process, so that the test program keeps its own priority.
namespace {

// The lowest nice value this process may take: any with CAP_SYS_NICE, else down to
// 20 - RLIMIT_NICE, but never above where it is.
int lowestNiceAllowed(int current) {
    if (geteuid() == 0) return -20;
    rlimit limit{};
    getrlimit(RLIMIT_NICE, &limit);
    const int floor = limit.rlim_cur == RLIM_INFINITY ? -20 : 20 - static_cast<int>(limit.rlim_cur);
    return std::min(current, std::max(-20, floor));
}

// 0 when the child found what it expected, else a code that names what went wrong.
template <typename Body>
int inChild(Body body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

int raiseAndCheck() {
    errno = 0;
    const int before = getpriority(PRIO_PROCESS, 0);
    const int expected = lowestNiceAllowed(before);
    raisePriority();
    if (sched_getscheduler(0) != SCHED_OTHER) return 1;
    errno = 0;
    const int after = getpriority(PRIO_PROCESS, 0);
    if (errno != 0 || after != expected) return 2;
    return 0;
}

TEST(Priority, LowestNiceValueInTheNormalClass) {
    EXPECT_EQ(inChild(raiseAndCheck), 0);
}

// A real-time class inherited from whoever started the program is given up.
TEST(Priority, AnInheritedRealTimeClassIsLeft) {
    EXPECT_EQ(inChild([] {
                  sched_param fifo{};
                  fifo.sched_priority = 1;
                  if (sched_setscheduler(0, SCHED_FIFO, &fifo) != 0) return 0;  // no right: moot
                  return raiseAndCheck();
              }),
              0);
}

// From a nice value above zero an unprivileged process can only go as low as its limit lets
// it, and never higher than it was.
TEST(Priority, NeverRaisesTheNiceValue) {
    EXPECT_EQ(inChild([] {
                  if (setpriority(PRIO_PROCESS, 0, 5) != 0) return 3;
                  rlimit none{0, 0};
                  setrlimit(RLIMIT_NICE, &none);
                  if (geteuid() == 0) {
                      // Root may go to -20 whatever the limit; drop to a user to see the limit.
                      if (setgid(65534) != 0 || setuid(65534) != 0) return 0;
                  }
                  return raiseAndCheck();
              }),
              0);
}

}  // namespace
