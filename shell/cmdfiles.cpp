// Opening the files named on the command line or sent by message.
// Stand-in: takes "name,line,column" arguments only; the separate ",line"
// arguments, -J and the error reports of the full command-line opener are
// not built yet.
#include "shell/cmdfiles.h"

#include <cstdlib>
#include <cstring>

#include "editing/caret.h"
#include "editing/cmdids.h"
#include "editing/commands.h"
#include "editing/jump.h"
#include "shell/cmdline.h"
#include "shell/services.h"
#include "shell/settingsio.h"
#include "textstore/document.h"
#include "textstore/filepath.h"
#include "textstore/opendlg.h"
#include "textstore/opendoc.h"
#include "textstore/winutil.h"

[[maybe_unused]] static const char Version[] = "@(#)cmdfiles.cpp version=1";

void SplitFileArgument(const char* argument, char* name, int size, int32_t* line, int32_t* column)
{
    *line = *column = 0;
    const char* comma = std::strchr(argument, ',');
    size_t n = comma ? size_t(comma - argument) : std::strlen(argument);
    if (n >= size_t(size)) n = size_t(size) - 1;
    std::memcpy(name, argument, n);
    name[n] = 0;
    if (!comma) return;
    *line = std::atol(comma + 1);
    const char* second = std::strchr(comma + 1, ',');
    if (second) *column = std::atol(second + 1);
}

static void OpenOne(const char* argument)
{
    char name[PATH_SIZE];
    int32_t line, column;
    // A name that does not fit, or cannot be made a full path, is refused
    // with a box naming it, as a file that cannot be opened is.
    const char* comma = std::strchr(argument, ',');
    size_t length = comma ? size_t(comma - argument) : std::strlen(argument);
    if (length >= sizeof name) {
        AcceptOutsidePath(name, argument);
        return;
    }
    SplitFileArgument(argument, name, sizeof name, &line, &column);
    if (!name[0]) return;
    char given[PATH_SIZE];
    std::strcpy(given, name);
    if (unsigned code = CanonicalizePath(name)) {
        MessageBoxDosError("開く", code, "[%s]", given);
        return;
    }
    OpenDocument(name, OPEN_FILE_LIST, line > 0 ? line - 1 : -1);
    if (line > 0 && ActiveDocumentWindow) {
        Document* doc = DocumentFromWindow(ActiveDocumentWindow);
        if (doc) {
            GotoLineColumn(doc, line - 1, column > 0 ? column - 1 : 0, 0x8002);
            InvalidateRect(ActiveDocumentWindow, nullptr, FALSE);
        }
    }
}

void OpenCommandLineFiles()
{
    if (IniErrorLogPrintf(nullptr)) {
        char path[300];
        IniErrorLogPath(path, sizeof path);
        OpenDocument(path, OPEN_FILE, -1);
        return;
    }
    for (int i = 1; i < ProgramArgumentCount(); i++) {
        const char* arg = ProgramArgument(i);
        if (IsOptionArgument(arg) || arg[0] == ',' || !arg[0]) continue;
        OpenOne(arg);
    }
}

// Stand-in: opens the named file at its line and column; wildcards open no
// file dialog yet.
void OpenFileSpec(HWND window, const char* spec)
{
    if (!spec || std::strchr(spec, '*') || std::strchr(spec, '?')) return;
    if (window) SetFocus(window);
    OpenOne(spec);
}

int NewDocumentFromClipboard()
{
    if (OpenDocument(UNTITLED_PATH, OPEN_AS_SJIS, 0) != OPENDOC_DONE) return 0;
    HWND window = ActiveDocumentWindow;
    ExecuteInput(window, 0, INPUT_SELECT);
    Document* doc = window ? DocumentFromWindow(window) : nullptr;
    if (!doc) return 1;
    SendMessage(window, WM_SETREDRAW, FALSE, 0);
    static constexpr uint16_t FILL[] = {IDM_BlockClipboardPaste, IDM_MoveFileTop, IDM_ModifyResetAll, IDM_UndoClear};
    for (uint16_t id : FILL) ExecuteInput(window, id, INPUT_COMMAND);
    // The new document counts as unchanged.
    doc->Modified = 0;
    SendMessage(window, WM_SETREDRAW, TRUE, 0);
    InvalidateDocument(doc);
    return 1;
}
