#include "ui/DisplayGuard.h"

#include <unistd.h>
#include <cstdio>
#include <cstring>

#include "ui/CommandLine.h"

namespace {

struct HeldMessage {
    QtMsgType type;
    QString message;
    // Qt's word that the platform tried so far could not be started and that it goes on to
    // the next one (WAYLAND_DISPLAY naming a socket that is gone, with an X display beside it).
    bool platformGivenUp;
};

std::vector<HeldMessage> heldMessages;

}  // namespace

const char* noDisplayMessage() {
    return "quorvel: не удалось открыть дисплей; без дисплея тест выполняет консольная программа "
           "quorvel-cli\n";
}

DisplayGuard::DisplayGuard() : previous_(qInstallMessageHandler(&DisplayGuard::handle)) {}

DisplayGuard::~DisplayGuard() {
    opened();
}

void DisplayGuard::opened() {
    if (!active_) return;
    active_ = false;
    qInstallMessageHandler(previous_);
    // Qt tries the platforms in turn and says of each that failed that it gives it up: all that
    // was held up to the last such line, Wayland's "Failed to create wl_display" among it,
    // belongs to platforms given up, and replayed it would tell of a start that failed.
    auto replayed = heldMessages.cbegin();
    for (auto held = heldMessages.cbegin(); held != heldMessages.cend(); ++held)
        if (held->platformGivenUp) replayed = held + 1;
    // Replayed without their source location, which nothing downstream of here shows anyway.
    for (auto held = replayed; held != heldMessages.cend(); ++held) {
        const QMessageLogContext context;
        if (previous_ != nullptr)
            previous_(held->type, context, held->message);
        else
            std::fprintf(stderr, "%s\n", qUtf8Printable(held->message));
    }
    heldMessages.clear();
}

void DisplayGuard::handle(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
    if (type == QtFatalMsg) {
        // Qt's only fatal message while the application object is made is the platform that
        // could not be started: with no display, nothing of the window can be shown.
        const char* line = noDisplayMessage();
        ssize_t written = ::write(STDERR_FILENO, line, std::char_traits<char>::length(line));
        (void)written;
        ::_exit(kExitNoDisplay);
    }
    // "Could not load the Qt platform plugin ..." or "Could not find ...", in the category of
    // the platforms' loading.
    const bool platformGivenUp = context.category != nullptr &&
                                 std::strcmp(context.category, "qt.qpa.plugin") == 0 &&
                                 message.startsWith(QLatin1String("Could not "));
    heldMessages.push_back({type, message, platformGivenUp});
}
