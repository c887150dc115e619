#include "ui/DisplayGuard.h"

#include <unistd.h>
#include <cstdio>

#include "ui/CommandLine.h"

namespace {

struct HeldMessage {
    QtMsgType type;
    QString message;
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
    // Replayed without their source location, which nothing downstream of here shows anyway.
    for (const HeldMessage& held : heldMessages) {
        const QMessageLogContext context;
        if (previous_ != nullptr)
            previous_(held.type, context, held.message);
        else
            std::fprintf(stderr, "%s\n", qUtf8Printable(held.message));
    }
    heldMessages.clear();
}

void DisplayGuard::handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        // Qt's only fatal message while the application object is made is the platform that
        // could not be started: with no display, nothing of the window can be shown.
        const char* line = noDisplayMessage();
        ssize_t written = ::write(STDERR_FILENO, line, std::char_traits<char>::length(line));
        (void)written;
        ::_exit(kExitNoDisplay);
    }
    heldMessages.push_back({type, message});
}
