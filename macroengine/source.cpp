// Reads a macro source file one line at a time, at most size - 1 bytes a
// line (a longer line is cut and its rest comes as the next line), with
// carriage returns removed.  One file at a time; the 4,096-byte buffer lives
// from the open to the close.
#include <cstdlib>
#include <cstring>

#include "macroengine/source.h"

[[maybe_unused]] static const char Version[] = "@(#)source.cpp version=1";

constexpr int READ_BUFFER = 4096;

static char* readBuffer;
static int unread;
static int position;
static int crMode;  // 1 remove carriage returns, 2 keep them

HFILE OpenMacroSource(const char* fileName, int mode, int removeCr) {
    if (readBuffer) MessageBeep((UINT)-1);  // a file was left open: reuse its buffer
    OFSTRUCT of{};
    HFILE file = OpenFile(fileName, &of, (UINT)mode);
    if (file == HFILE_ERROR) return -1;
    if (!readBuffer) readBuffer = (char*)std::malloc(READ_BUFFER);
    if (!readBuffer) {
        _lclose(file);
        return -1;
    }
    unread = 0;
    position = 0;
    crMode = removeCr ? 1 : 2;
    return file;
}

static int RemoveCarriageReturns(char* text, int length) {
    int n = 0;
    for (int i = 0; i < length; i++) {
        if (text[i] != '\r') text[n++] = text[i];
    }
    text[n] = 0;
    return n;
}

int ReadMacroSourceLine(HFILE file, char* buffer, int size) {
    if (!readBuffer || size < 2) return 0;
    int length = 0;
    int room = size;
    for (;;) {
        if (unread == 0) {
            UINT got = _lread(file, readBuffer, READ_BUFFER);
            if (got == 0 || got == (UINT)HFILE_ERROR) {
                buffer[length] = 0;
                if (length == 0) return 0;
                if (crMode == 1 && RemoveCarriageReturns(buffer, length) == 0) return 0;
                return length;
            }
            unread = (int)got;
            position = 0;
        }
        const char* start = readBuffer + position;
        const char* lf = (const char*)std::memchr(start, '\n', (size_t)unread);
        if (!lf && unread < room - 1) {
            std::memcpy(buffer + length, start, (size_t)unread);
            length += unread;
            room -= unread;
            unread = 0;
            continue;
        }
        int take = room - 1;
        if (lf && lf - start < room - 1) take = (int)(lf - start) + 1;
        std::memcpy(buffer + length, start, (size_t)take);
        length += take;
        position += take;
        unread -= take;
        buffer[length] = 0;
        if (crMode == 1 && RemoveCarriageReturns(buffer, length) == 0) return 0;
        return length;
    }
}

void CloseMacroSource(HFILE file) {
    std::free(readBuffer);
    readBuffer = nullptr;
    unread = 0;
    if (file != HFILE_ERROR) _lclose(file);
}
