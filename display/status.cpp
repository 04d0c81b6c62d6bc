// Status messages: the pending message a command sets, shown in the status
// bar's message pane when the command ends, and the echo buffer that macros
// read.
#include "display/services.h"

#include <cstdarg>
#include <cstdio>

#include "display/bars.h"
#include "textstore/winutil.h"

[[maybe_unused]] static const char Version[] = "@(#)status.cpp version=2";

static char PendingStatusMessage[120];
static char StatusDisplayText[128];
static char StatusEchoBuffer[120];
static int StatusEcho = 1;

static void Echo(const char* text)
{
    if (StatusEcho && text && text[0]) StrCopyNDbcs(StatusEchoBuffer, text, sizeof StatusEchoBuffer);
}

// Formats into a work buffer first, so that a long argument (a path, a
// search string) is cut at a character boundary instead of overrunning.
static void FormatPending(const char* format, va_list args)
{
    if (!format) {
        PendingStatusMessage[0] = 0;
        return;
    }
    char work[256];
    std::vsnprintf(work, sizeof work, format, args);
    StrCopyNDbcs(PendingStatusMessage, work, sizeof PendingStatusMessage);
    Echo(PendingStatusMessage);
}

void SetStatusMessage(const char* text)
{
    if (!text) PendingStatusMessage[0] = 0;
    else if (text != PendingStatusMessage) StrCopyNDbcs(PendingStatusMessage, text, sizeof PendingStatusMessage);
    Echo(PendingStatusMessage);
}

void SetStatusMessageF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatPending(format, args);
    va_end(args);
}

void AppendStatusMessage(const char* text)
{
    if (!text) return;
    char work[256];
    std::snprintf(work, sizeof work, "%s%s", PendingStatusMessage, text);
    StrCopyNDbcs(PendingStatusMessage, work, sizeof PendingStatusMessage);
    Echo(PendingStatusMessage);
}

void ShowStatusMessage(const char* text)
{
    StrCopyNDbcs(StatusDisplayText, text ? text : PendingStatusMessage, sizeof StatusDisplayText);
    SetMessagePaneText(StatusDisplayText);
    Echo(StatusDisplayText);
    PendingStatusMessage[0] = 0;
}

void ShowStatusMessageF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatPending(format, args);
    va_end(args);
    ShowStatusMessage(PendingStatusMessage);
}

void SetAndShowStatusMessage(const char* text)
{
    SetStatusMessage(text);
    ShowStatusMessage(PendingStatusMessage);
}

void ClearStatusMessage() { PendingStatusMessage[0] = 0; }

void UpdateStatusBar()
{
    if (StatusBarWindow) UpdateWindow(StatusBarWindow);
}

const char* GetStatusMessage() { return PendingStatusMessage[0] ? PendingStatusMessage : StatusDisplayText; }
char* GetPendingStatusBuffer() { return PendingStatusMessage; }
const char* GetStatusEchoBuffer() { return StatusEchoBuffer; }
void SetStatusEcho(int on) { StatusEcho = on ? 1 : 0; }
