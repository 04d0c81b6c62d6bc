// Opening the files named on the command line or dropped on the frame.
// Stand-in: takes "name,line,column" arguments and dropped names only; the
// separate ",line" arguments, -J, -C, the second-start message and the
// error reports of the full command-line opener are not built yet.
#include "shell/cmdfiles.h"

#include <cstdlib>
#include <cstring>

#include "editing/commands.h"
#include "editing/jump.h"
#include "shell/cmdline.h"
#include "shell/globals.h"
#include "shell/settingsio.h"
#include "textstore/opendoc.h"
#include "textstore/winutil.h"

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
    char name[256];
    int32_t line, column;
    if (std::strlen(argument) >= sizeof name) return;
    SplitFileArgument(argument, name, sizeof name, &line, &column);
    if (!name[0]) return;
    if (CanonicalizePath(name) != 0) return;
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

void OpenDroppedFileList(HDROP drop)
{
    unsigned count = DragQueryFile(drop, 0xFFFF, nullptr, 0);
    for (unsigned i = 0; i < count; i++) {
        char path[256];
        if (DragQueryFile(drop, i, path, sizeof path)) OpenDocument(path, OPEN_FILE_LIST, -1);
    }
    DragFinish(drop);
}
