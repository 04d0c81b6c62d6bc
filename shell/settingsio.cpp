// Loading and saving the settings files.  Only the error log of the
// settings readers is here yet; the readers come with the shell.
#include "shell/settingsio.h"

#include <cstdarg>
#include <cstdio>

#include "shell/globals.h"

static FILE* IniErrorLog;

static void IniErrorLogPath(char* path, size_t size)
{
    snprintf(path, size, "%s/VJINIERR.LOG", GetProgramDirectory());
}

int IniErrorLogPrintf(const char* format, ...)
{
    char path[300];
    IniErrorLogPath(path, sizeof path);
    if (!format) {
        if (IniErrorLog) {
            fclose(IniErrorLog);
            IniErrorLog = nullptr;
            return 1;
        }
        remove(path);
        return 0;
    }
    if (!IniErrorLog) {
        IniErrorLog = fopen(path, "ab");
        if (!IniErrorLog) return 0;
    }
    va_list args;
    va_start(args, format);
    vfprintf(IniErrorLog, format, args);
    va_end(args);
    fflush(IniErrorLog);
    return 1;
}
