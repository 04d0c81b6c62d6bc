// Reading the small text files of macros through the platform's file
// routines.
#include "macrohost/macrofile.h"

#include <cstdlib>

#include "win.h"

// Loads a bounded text file into one heap block, then cuts that block into lines in place, so a
// line pointer stays valid only until the block is freed.
[[maybe_unused]] static const char Version[] = "@(#)macrofile.cpp version=1";

int MacroFileReadable(const char* path) { return path && path[0] && _access(path, 4) == 0; }

char* ReadMacroTextFile(const char* path, uint32_t limit)
{
    HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR) return nullptr;
    char* text = static_cast<char*>(malloc(limit + 1));
    uint32_t size = 0;
    while (text && size < limit) {
        // A read may return fewer bytes than asked for, so the loop goes on until the limit or a
        // read of 0.
        const UINT n = _lread(file, text + size, UINT(limit - size));
        if (n == UINT(HFILE_ERROR)) {
            free(text);
            text = nullptr;
            break;
        }
        if (n == 0) break;
        size += n;
    }
    _lclose(file);
    if (text) text[size] = 0;
    return text;
}

char* NextMacroTextLine(char** cursor)
{
    char* line = *cursor;
    if (!line || !*line) return nullptr;
    char* end = line;
    while (*end && *end != '\n') end++;
    *cursor = *end ? end + 1 : end;
    // Comes before the LF is overwritten; end > line keeps an empty line from looking at the byte
    // before it.
    if (end > line && end[-1] == '\r') end[-1] = 0;
    *end = 0;
    return line;
}
