// A fake of the display's services: the status message is a string, text
// measures 8 pixels a byte, fonts and bars do nothing.
#include "fakes/fakes.h"

#include <cstdarg>
#include <cstdio>

#include "display/services.h"

HWND ToolBarWindow = 0;
HWND StatusBarWindow = 0;

static void Status(const char* text) { FakeCalls.status = text ? text : ""; }
void ShowStatusMessage(const char* text) { Status(text); }
static void StatusV(const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    Status(text);
}
void ShowStatusMessageF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    StatusV(format, args);
    va_end(args);
}
// The pending message is shown at once here.
void SetStatusMessageF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    StatusV(format, args);
    va_end(args);
}
void SetStatusMessage(const char* text) { Status(text); }
void ClearStatusMessage() { Status(""); }
void UpdateStatusBar() {}
int GetTextPixelWidth(Document*, const char*, int count) { return count * 8; }
void SelectMeasureFont(Document*) {}
int GetLineHangingIndent(Document*, const char*, int) { return 0; }
void ApplyDocumentFont(Document*) {}
void SetDocumentFont(Document*, const char*, int) {}
void SetDocumentFontNoRedraw(Document*, const char*, int) {}
void LoadAllForCommentState(Document*) {}
