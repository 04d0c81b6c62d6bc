// Opening the files named on the command line or sent by message.  A file
// spec is a name, optionally ",line" and ",column"; on the command line the
// line and column may also come as arguments of their own beginning with
// ','.  One rule reads every line number, of -J, "name,n" and ",n" alike:
// its absolute value, 0 and 1 both meaning line 1.  A name with '*' or '?'
// opens the Open dialog with that pattern.  Specs are bounded: a longer one
// is refused and logged.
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
#include "shell/startup.h"
#include "textstore/document.h"
#include "textstore/errorlog.h"
#include "textstore/filepath.h"
#include "textstore/history.h"
#include "textstore/opencmds.h"
#include "textstore/opendoc.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/winutil.h"

[[maybe_unused]] static const char Version[] = "@(#)cmdfiles.cpp version=2";

int32_t LineNumberOf(const char* text)
{
    if (*text == '-' || *text == '+') text++;
    if (*text < '0' || *text > '9') return -1;
    int32_t n = 0;
    while (*text >= '0' && *text <= '9' && n < 100000000) n = n * 10 + (*text++ - '0');
    return n > 1 ? n - 1 : 0;
}

int32_t ParseLineColumnSuffix(char* spec, int32_t* column)
{
    *column = -1;
    char* comma = std::strchr(spec, ',');
    if (!comma) return -1;
    *comma = 0;
    int32_t line = LineNumberOf(comma + 1);
    char* second = std::strchr(comma + 1, ',');
    if (!second) return line;
    *second = 0;
    const char* c = second + 1;
    if (*c >= '0' && *c <= '9') *column = int32_t(std::atol(c));
    return line;
}

void GotoLineInActive(int32_t line, int column)
{
    if (!ActiveDocumentWindow || line < 0) return;
    if (column < 0) column = 0;
    ExecuteInput(ActiveDocumentWindow, 0, INPUT_SELECT_AND_CLAMP);
    Document* doc = CurrentDocument;
    if (!doc) return;
    int32_t row = LineToRow(doc, line);
    if (row < 0) GotoRow(doc, doc->RowCount, 0x8002);
    else GotoLineColumn(doc, line, column, 0x8002);
    ExecuteInput(ActiveDocumentWindow, 0, INPUT_AFTER_CHANGE);
}

static bool IsPattern(const char* name) { return std::strchr(name, '*') || std::strchr(name, '?'); }

// Opens one name at a line (-1: the remembered place) and column (from 1;
// 0 or less: the line's start).  False when the name was skipped.
static bool OpenAt(const char* name, int32_t line, int32_t column, HWND focus)
{
    // A name that does not fit, or cannot be made a full path, is refused
    // with a box naming it, as a file that cannot be opened is.
    char path[PATH_SIZE];
    if (!AcceptOutsidePath(path, name)) return false;
    char given[PATH_SIZE];
    std::strcpy(given, path);
    if (unsigned code = CanonicalizePath(path)) {
        MessageBoxDosError("開く", code, "[%s]", given);
        return false;
    }
    if (focus) SetFocus(focus);
    if (OpenDocument(path, OPEN_FILE_LIST, line) == OPENDOC_DONE) GotoLineInActive(line, column > 0 ? column - 1 : 0);
    return true;
}

void OpenLastEditedFile(bool skipErrorLog)
{
    FileHistoryEntry* first = FileHistoryAt(0);
    if (!first || !first->Path[0]) return;
    FileHistoryEntry* chosen = first;
    if (skipErrorLog) {
        char log[PATH_SIZE + 16];
        IniErrorLogPath(log, sizeof log);
        CanonicalizePath(log);
        if (lstrcmpi(first->Path, log) == 0) {
            FileHistoryEntry* second = FileHistoryAt(1);
            if (!second || !second->Path[0]) return;
            chosen = second;
        }
    }
    char path[HISTORY_PATH_SIZE];
    std::strcpy(path, chosen->Path);
    OpenDocument(path, OPEN_FILE_LIST, -1);
}

void OpenCommandLineFiles()
{
    if (IniErrorLogPrintf(nullptr)) {
        char path[PATH_SIZE + 16];
        IniErrorLogPath(path, sizeof path);
        if (!CanonicalizePath(path)) OpenDocument(path, OPEN_FILE_LIST, 0);
        return;
    }
    int32_t jumpLine = -1;
    bool opened = false;
    const int count = ProgramArgumentCount();
    for (int i = 1; i < count; i++) {
        const char* arg = ProgramArgument(i);
        if (!arg[0]) continue;
        if (arg[0] == ',') {
            jumpLine = -1;
            continue;
        }
        if (IsOptionArgument(arg)) {
            jumpLine = -1;
            if ((arg[1] == 'J' || arg[1] == 'j')) jumpLine = LineNumberOf(arg + 2);
            continue;
        }
        char spec[SMALL_BUFFER_SIZE];
        if (std::strlen(arg) >= sizeof spec) {
            LOG_ERROR("%.60s", arg);
            AcceptOutsidePath(spec, arg);
            jumpLine = -1;
            continue;
        }
        std::strcpy(spec, arg);
        int32_t column = -1;
        int32_t line = ParseLineColumnSuffix(spec, &column);
        if (line < 0 && i + 1 < count && ProgramArgument(i + 1)[0] == ',') {
            line = LineNumberOf(ProgramArgument(++i) + 1);
            if (i + 1 < count && ProgramArgument(i + 1)[0] == ',') {
                const char* c = ProgramArgument(++i) + 1;
                column = *c >= '0' && *c <= '9' ? int32_t(std::atol(c)) : -1;
            }
        } else if (line < 0) {
            line = jumpLine;
        }
        jumpLine = -1;
        if (IsPattern(spec)) {
            OpenFilesWithDialog(nullptr, arg, 1);
            opened = true;
            continue;
        }
        if (OpenAt(spec, line, column, 0)) opened = true;
    }
    if (opened || MacroSpecOption[0]) return;
    switch (CommonSettings.LoadLastFile) {
    case 0: OpenLastEditedFile(true); break;
    case 1: OpenDocument(UNTITLED_PATH, OPEN_AS_SJIS, 0); break;
    default: break;
    }
}

void OpenFileSpec(HWND window, const char* spec)
{
    if (!spec) return;
    char* buffer = TakeSmallBuffer();
    if (!buffer) return;
    if (std::strlen(spec) >= SMALL_BUFFER_SIZE) {
        LOG_ERROR("%.60s", spec);
        ReleaseSmallBuffer(buffer);
        return;
    }
    std::strcpy(buffer, spec);
    int32_t column = -1;
    int32_t line = ParseLineColumnSuffix(buffer, &column);
    if (IsPattern(buffer)) OpenFilesWithDialog(nullptr, spec, 1);
    else OpenAt(buffer, line, column, window);
    ReleaseSmallBuffer(buffer);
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
