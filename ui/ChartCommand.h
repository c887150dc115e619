#pragma once

#include <string>

// quorvel --chart RESULT.json OUT.png|OUT.svg: the chart of a result that quorvel-cli --json
// wrote, your processor's bars at the medians of its runs, drawn without a window. Needs the
// application object. Returns the exit status: 0 written, 5 when the result cannot be read,
// is no result or is marked not valid (as compare refuses it), or the picture cannot be
// written; the reason goes to stderr in one line.
int drawChartCommand(const std::string& resultPath, const std::string& picturePath);

// Keeps Qt's note that XDG_RUNTIME_DIR is not set off standard error, so that a command that
// succeeded prints nothing: a command started without a login session (cron, ssh, a build)
// has no such directory, and the picture needs none. Qt's other messages go out as before.
// Before the application object, which is where Qt looks for the directory.
void quietenMissingRuntimeDirectory();
