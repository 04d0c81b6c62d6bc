// Every question and notice of the editor: the system box with the product
// caption, and the message dialog with its free choice of buttons.  Texts
// are formatted into the 4,096-byte scratch buffers, bounded; a box that
// gets no buffer still opens, with "？".
#include "textstore/msgbox.h"
#include "textstore/msgdialog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "shell/services.h"
#include "textstore/errorlog.h"
#include "textstore/filepath.h"
#include "textstore/scratch.h"
#include "textstore/trace.h"
#include "win.h"

// Puts questions and notices on screen in two ways: the system's message box and the program's own
// message dialog. The printf entry points format into a scratch buffer and hand the text to
// ShowMessageBox or ShowMessageDialog, which build the caption and choose the owner. Both set the
// shared CommonDialogHelpId to 0 while the box is up and put the old value back afterwards. The
// dialog path ends in RunMessageDialog, which publishes text, caption, flags and help as shared
// state before the dialog template runs.
[[maybe_unused]] static const char Version[] = "@(#)msgbox.cpp version=1";

char* FormatBoxCaption(const char* title, char* out, size_t size)
{
    std::snprintf(out, size, "%s : %s", "ＶＪ", title ? title : "");
    return out;
}

static HWND BoxOwner()
{
    // A box raised while a dialog is open gets that dialog as its owner, not the frame behind it.
    // Before the frame exists the box has no owner.
    return FrameWindow ? GetLastActivePopup(FrameWindow) : HWND(0);
}

int SystemMessageBox(HWND owner, const char* text, const char* caption, UINT style)
{
    return MessageBox(owner, text, caption, style);
}

// The owner argument is unnamed because it is not used; BoxOwner chooses the owner. The same holds
// for the other functions here that leave it unnamed.
int ShowMessageBox(HWND, const char* text, const char* title, UINT style)
{
    char caption[300];
    FormatBoxCaption(title, caption, sizeof caption);
    uint16_t saved = CommonDialogHelpId;
    CommonDialogHelpId = 0;
    int answer = SystemMessageBox(BoxOwner(), text, caption, style);
    CommonDialogHelpId = saved;
    return answer;
}

static int VBoxPrintf(const char* title, UINT style, const char* format, va_list args)
{
    char* text = TakeScratchBuffer();
    int answer;
    if (!text) {
        answer = ShowMessageBox(0, "？", title, style);
    } else {
        std::vsnprintf(text, SCRATCH_BUFFER_SIZE, format, args);
        answer = ShowMessageBox(0, text, title, style);
        ReleaseScratchBuffer(text);
    }
    return answer;
}

int MessageBoxPrintf(const char* title, UINT style, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int answer = VBoxPrintf(title, style, format, args);
    va_end(args);
    return answer;
}

int MessageBoxPrintfOwner(HWND, const char* title, UINT style, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int answer = VBoxPrintf(title, style, format, args);
    va_end(args);
    return answer;
}

// Every LF of the format becomes CR LF (LFs inside the arguments stay).
static bool ConvertFormat(const char* format, char* out, size_t size)
{
    size_t o = 0;
    for (const char* p = format; *p; p++) {
        // An LF that already follows a CR is copied alone, so CR LF in the format is not doubled.
        // The size test covers CR, LF and the closing NUL together.
        if (*p == '\n' && (p == format || p[-1] != '\r')) {
            if (o + 2 >= size) return false;
            out[o++] = '\r';
        }
        if (o + 1 >= size) return false;
        out[o++] = *p;
    }
    out[o] = 0;
    return true;
}

static int VDialogPrintf(const char* title, uint16_t flags, uint16_t help, const char* format,
                         va_list args)
{
    char* converted = TakeScratchBuffer();
    char* text = TakeScratchBuffer();
    int answer;
    // Conversion leaves the % directives and their order alone, so args still match the converted
    // text. A format that outgrows the buffer is shown as "？", not cut, because a cut could split
    // a directive.
    if (!converted || !text || !ConvertFormat(format, converted, SCRATCH_BUFFER_SIZE)) {
        answer = ShowMessageDialog(0, "？", title, flags, help);
    } else {
        std::vsnprintf(text, SCRATCH_BUFFER_SIZE, converted, args);
        answer = ShowMessageDialog(0, text, title, flags, help);
    }
    ReleaseScratchBuffer(text);
    ReleaseScratchBuffer(converted);
    return answer;
}

int MessageDialogPrintf(const char* title, uint16_t flags, uint16_t help, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int answer = VDialogPrintf(title, flags, help, format, args);
    va_end(args);
    return answer;
}

int MessageDialogPrintfOwner(HWND, const char* title, uint16_t flags, uint16_t help,
                             const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int answer = VDialogPrintf(title, flags, help, format, args);
    va_end(args);
    return answer;
}

int ShowMessageDialog(HWND, const char* text, const char* title, uint16_t flags, uint16_t help)
{
    char caption[300];
    FormatBoxCaption(title, caption, sizeof caption);
    uint16_t saved = CommonDialogHelpId;
    CommonDialogHelpId = 0;
    int answer = RunMessageDialog(BoxOwner(), text, caption, flags, help);
    CommonDialogHelpId = saved;
    return answer;
}

int MessageDialogButtons(uint16_t flags, int ids[5])
{
    static const struct { uint16_t flag; int id; } order[] = {
        {MD_YES, IDYES}, {MD_NO, IDNO}, {MD_OK, IDOK}, {MD_CANCEL, IDCANCEL}, {MD_HELP, IDC_HELP_BUTTON},
    };
    // MD_HELP, MD_ESCAPE and MD_ICON do not count as buttons that close the dialog. MD_HELP alone
    // (0x10) becomes 0x11 and yields IDOK, IDC_HELP_BUTTON with a count of 2.
    if (!(flags & (MD_YES | MD_NO | MD_OK | MD_CANCEL))) flags |= MD_OK;
    int n = 0;
    for (auto& b : order)
        if (flags & b.flag) ids[n++] = b.id;
    return n;
}

void MessageDialogLayout(int count, int unit, int placeholderLeft, const int widths[], int xs[])
{
    // With unit 8, placeholderLeft 10 and two buttons, x starts at 10 + 8 + 104 = 122. A first
    // button 80 wide is below 104, so the second stands at 226; one 120 wide puts it at 247.
    int x = placeholderLeft + unit;
    if (count == 1) x += 19 * unit;
    else if (count == 2) x += 13 * unit;
    else if (count == 3) x += 6 * unit;
    for (int i = 0; i < count; i++) {
        xs[i] = x;
        x += widths[i] < 13 * unit ? 13 * unit : widths[i] + 5;
    }
}

bool MessageDialogEnds(uint16_t flags, int id)
{
    // The same default as in MessageDialogButtons: the OK button shown for flags without one must
    // also end the dialog.
    if (!(flags & (MD_YES | MD_NO | MD_OK | MD_CANCEL))) flags |= MD_OK;
    switch (id) {
    case IDOK: return flags & MD_OK;
    // MD_ESCAPE lets IDCANCEL end the dialog although no Cancel button is shown.
    case IDCANCEL: return flags & (MD_CANCEL | MD_ESCAPE);
    case IDYES: return flags & MD_YES;
    case IDNO: return flags & MD_NO;
    default: return false;
    }
}

// A nested message dialog (one shown while another is up) saves and
// restores the whole state of the outer one, so that the outer dialog's
// buttons still end it afterwards.
int RunMessageDialog(HWND owner, const char* text, const char* caption, uint16_t flags, uint16_t help)
{
    // The state holds the text and caption as pointers, so both must stay valid until the dialog
    // returns.
    MessageDialogState outer = GetMessageDialogState();
    if (help) flags |= MD_HELP;
    SetMessageDialogState({text, caption, flags, help});
    int answer = RunMessageDialogTemplate(owner);
    if (answer == -1 || answer == 0) {
        // No dialog could be run: answer as its default button would.
        answer = (flags & MD_YES) ? IDYES : IDOK;
    }
    LastDialogResult = uint16_t(answer);
    SetMessageDialogState(outer);
    return answer;
}
