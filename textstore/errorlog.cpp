// The error log: every internal failure (allocation, damaged block,
// impossible index) is appended to VJWERROR.LOG with the failing module's
// version marker and source line.  The log only grows.  An entry that
// cannot be written is lost silently; nothing here shows a box except the
// first-error notice in debug mode.
#include "textstore/errorlog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/wstr.h"
#include "shell/services.h"
#include "textstore/filepath.h"
#include "textstore/msgbox.h"
#include "textstore/scratch.h"
#include "textstore/trace.h"
#include "win.h"

[[maybe_unused]] static const char Version[] = "@(#)errorlog.cpp version=299";

const char* ErrorLogMarker() { return Version; }

static bool FirstErrorPending = true;

void ResetFirstErrorBox() { FirstErrorPending = true; }

int FormatErrorLogHeader(char* out, size_t size, unsigned year, unsigned month, unsigned day,
                         unsigned hour, unsigned minute, unsigned second, const char* marker,
                         unsigned line)
{
    int n = std::snprintf(out, size, "%2u/%2u/%2u %02u:%02u:%02u %s %u %d\r\n", year - 1900, month,
                          day, hour, minute, second, marker, line, 0);
    if (n < 0) return 0;
    return n < int(size) ? n : int(size) - 1;
}

void LogInternalError(const char* marker, unsigned line, const char* format, ...)
{
    if (!marker) marker = "";
    if (DebugMode) {
        TracePrintfForced("%s %u\n", marker, line);
        DebugPrintf("%s %u\n", marker, line);
        if (FirstErrorPending) {
            FirstErrorPending = false;
            SystemMessageBox(FrameWindow, "エラー発生", "error", MB_ICONHAND | MB_SYSTEMMODAL | MB_OK);
        }
    }
    char* buffer = TakeScratchBuffer();
    if (!buffer) return;
    char path[PATH_SIZE];
    int plen = std::snprintf(path, sizeof path, "%s/%s", GetProgramDirectory(), "VJWERROR.LOG");
    if (plen < 0 || plen >= int(sizeof path)) {
        ReleaseScratchBuffer(buffer);
        return;
    }
    HFILE file = _lopen(path, OF_WRITE);
    if (file == HFILE_ERROR) file = _lcreat(path, 0);
    if (file == HFILE_ERROR) {
        ReleaseScratchBuffer(buffer);
        return;
    }
    _llseek(file, 0, FILE_END);
    DosDate date{};
    DosTime time{};
    GetDateTime(&date, &time);
    const size_t size = SCRATCH_BUFFER_SIZE;
    int used = FormatErrorLogHeader(buffer, size, date.year, date.month, date.day, time.hour,
                                    time.minute, time.second, marker, line);
    if (format) {
        va_list args;
        va_start(args, format);
        // Keep room for the closing CR LF; a longer detail is cut.
        int room = int(size) - used - 2;
        int n = std::vsnprintf(buffer + used, size_t(room), format, args);
        va_end(args);
        const char* detail = buffer + used;
        if (n > 0) used += n < room ? n : room - 1;
        if (DebugMode) {
            TracePrintfForced("%s\n", detail);
            DebugPrintf("%s\n", detail);
        }
        buffer[used++] = '\r';
        buffer[used++] = '\n';
        buffer[used] = 0;
    }
    _lwrite(file, buffer, UINT(used));
    _lclose(file);
    ReleaseScratchBuffer(buffer);
}
