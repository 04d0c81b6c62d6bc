// Status messages.  Stand-in: keeps the last message text; showing it in
// the status bar comes with the bars.
#include "display/services.h"

#include <cstdarg>
#include <cstdio>

[[maybe_unused]] static const char Version[] = "@(#)status.cpp version=1";

static char LastStatus[256];

// A null format clears the message.
static void FormatStatus(const char* format, va_list args)
{
    if (format) std::vsnprintf(LastStatus, sizeof LastStatus, format, args);
    else LastStatus[0] = 0;
}

void ShowStatusMessageF(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatStatus(format, args);
    va_end(args);
}

void ShowStatusMessage(const char* text) { std::snprintf(LastStatus, sizeof LastStatus, "%s", text ? text : ""); }

void ClearStatusMessage() { LastStatus[0] = 0; }

// Stand-in: there is no status bar to repaint yet.
void UpdateStatusBar() {}

const char* GetStatusMessage() { return LastStatus; }

// Stand-in: the pending message is shown at once (there is no status bar to
// show it in after the command yet).
void SetStatusMessageF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatStatus(format, args);
    va_end(args);
}

void SetAndShowStatusMessage(const char* text) { ShowStatusMessage(text); }

// Stand-in: there is no echo buffer yet.
void SetStatusEcho(int) {}
