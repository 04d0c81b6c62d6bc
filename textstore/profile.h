// The INI engine: every INI file of the editor is read and written through
// it.  A file is held whole in one memory image; look-ups, changes and line
// walks work on the image, and a save writes it back through a temporary
// file so that the old file survives as ".BAK".
//
// The engine keeps one search state for all profiles (cursor, line number,
// remembered section), so it serves one profile at a time; an empty section
// name means "the section of the latest successful search with a name".
#pragma once

#include <cstddef>
#include <cstdint>

#include "win.h"

inline constexpr uint16_t PROFILE_IMAGE_SIZE = 61540;
inline constexpr uint16_t PROFILE_MAX_FILE = 61439;

// Look-up buffers are at least this big.  A line holds at most
// PROFILE_LINE_MAX bytes after its leading blanks, its LF included: the most
// that "key=value\r\n" can fill in such a buffer.  The reader takes every
// line the writer makes, and the writer makes no line the reader refuses.
inline constexpr uint16_t PROFILE_LINE_SIZE = 512;
inline constexpr uint16_t PROFILE_LINE_MAX = PROFILE_LINE_SIZE - 1;

// Lines examined by one key search or one line read before giving up.
inline constexpr int PROFILE_SCAN_LINES = 1024;

struct Profile {
    int16_t FileHandle;     // read handle kept from open to close; negative: no file
    uint16_t Length;        // bytes in the image
    char* Image;            // PROFILE_IMAGE_SIZE bytes, locked global block
    char* LineStart;        // line last read (after its blanks), or where a new line goes
    char* NextLine;         // line after the line last read
    HLOCAL RecordHandle;    // local block holding this record
    uint16_t LineNumber;    // 1-based; 0 after a failed section search
};

// Null when memory is short, the file is too large, or the file exists but
// cannot be read whole (an unreadable file is never taken for a missing one).
Profile* ProfileOpen(const char* path);
void ProfileClose(Profile* profile);

char* ProfileGetString(Profile* profile, const char* section, const char* key, char* buffer,
                       int size);
// 1 when the image holds key=value afterwards; 0 when an argument is null,
// the line would be longer than the reader takes, or the image is full.
int ProfileSetString(Profile* profile, const char* section, const char* key, const char* value);
// 1 on success, 0 on failure.  The profile is closed either way: a caller
// never has to guess whether a failed save still owns it.
int ProfileSave(Profile* profile, const char* path);
// Writes data to a new temporary file beside path, then gives it path's
// name, the old file becoming the .BAK beside it (keepOld 0 and no file
// under the name: written in place).  1 on success; on failure the old
// file and its backup are as they were and no temporary file is left.
int WriteFileSafely(const char* path, const char* data, size_t length, bool keepOld);
int ReplaceFileWithBackup(const char* path, const char* data, size_t length);

int ProfileFirstLine(Profile* profile, const char* section, char* buffer);
int ProfileNextLine(Profile* profile, char* buffer);

// When the latest line read of the current section ended it by being
// longer than a line may be: steps over that line, copies its head (cut to
// fit PROFILE_LINE_SIZE) into buffer, makes it the line last read and
// answers 1, so that a reader can report it and go on with the next line.
// 0 otherwise.
int ProfileSkipLongLine(Profile* profile, char* buffer);

// For the readers of whole sections, after ProfileFirstLine or
// ProfileNextLine answered 0: each line too long to read is logged to the
// settings error log (file name, line number and its head; comments
// silently) and stepped over, and the line after them read into buffer.
// 1 when a line was read, 0 when the section has ended.
int ProfileStepOverLongLines(Profile* profile, char* buffer, const char* fileName);

// Inner operations, also used by readers that walk a section themselves.
int ProfileFindSection(Profile* profile, const char* name, char* buffer);
char* ProfileFindKey(Profile* profile, const char* key, char* buffer);
char* ProfileReadLine(Profile* profile, char* buffer);
