// The internal-error log VJWERROR.LOG in the program directory.
#pragma once

#include <cstddef>

// Appends one entry: "%2u/%2u/%2u %02u:%02u:%02u %s %u %d\r\n" (year - 1900,
// month, day, time, the module's version marker, the source line, 0), then
// the formatted detail and "\r\n" when a format is given.
void LogInternalError(const char* marker, unsigned line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Formats the first line of an entry into out (for the log and its tests).
int FormatErrorLogHeader(char* out, size_t size, unsigned year, unsigned month, unsigned day,
                         unsigned hour, unsigned minute, unsigned second, const char* marker,
                         unsigned line);

// Resets the "first error of the run" flag (tests).
void ResetFirstErrorBox();

// The error log module's own marker, for entries logged in its name.
const char* ErrorLogMarker();

// Logs with the calling module's own marker (each module defines Version).
#define LOG_ERROR(...) LogInternalError(Version, __LINE__, __VA_ARGS__)
#define LOG_ERROR0() LogInternalError(Version, __LINE__, nullptr)
