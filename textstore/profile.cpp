// The INI engine.  A profile holds its file whole in one image of
// PROFILE_IMAGE_SIZE bytes; the image always ends with LF once it holds
// anything, so every line of it has a line end.
//
// The search state is shared by all profiles and kept as offsets into the
// image of the profile searched last (SearchProfile); a search in another
// profile, or the close of that one, resets it, so no state ever points into
// an image it does not belong to.
//
// A line is at most PROFILE_LINE_MAX bytes after its leading blanks, its LF
// included.  Inside a section a longer line ends the section for look-ups;
// a section search steps over it, so that sections after it stay visible and
// are never appended a second time by a later change.
#include "textstore/profile.h"

#include <cstdio>
#include <cstring>

#include "common/wstr.h"
#include "textstore/filepath.h"
#include "shell/services.h"

[[maybe_unused]] static const char Version[] = "@(#)profile.cpp version=1";

static Profile* SearchProfile;      // profile the offsets below refer to
static uint16_t Cursor;             // offset in SearchProfile's image
static uint16_t CurrentLine;        // 0: no section
static uint16_t RememberedCursor;   // start of the line after the header found last
static uint16_t RememberedLine;     // its header's line number; 0 after a failed search
static bool AtLongLine;             // the latest line read ended the section by its length
static uint16_t LongLineStart;      // that line's offset, after its blanks

static void ResetSearch(Profile* profile)
{
    SearchProfile = profile;
    Cursor = 0;
    CurrentLine = 0;
    RememberedCursor = 0;
    RememberedLine = 0;
    AtLongLine = false;
}

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

static char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Bytes compared one by one, letters a-z without regard to case.
static bool EqualNoCase(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

static uint16_t SkipBlanks(const Profile* profile, uint16_t pos)
{
    while (pos < profile->Length && IsBlank(profile->Image[pos])) pos++;
    return pos;
}

// Offset of the first LF among the limit bytes from pos, -1 when none.
static int FindLineEnd(const Profile* profile, uint16_t pos, uint32_t limit)
{
    uint32_t avail = uint32_t(profile->Length - pos);
    if (limit > avail) limit = avail;
    const void* lf = std::memchr(profile->Image + pos, '\n', limit);
    return lf ? int(static_cast<const char*>(lf) - profile->Image) : -1;
}

static bool FileExists(const char* path) { return _access(path, 0) == 0; }

static bool SamePath(const char* a, const char* b)
{
    size_t n = std::strlen(a);
    return n == std::strlen(b) && EqualNoCase(a, b, n);
}

Profile* ProfileOpen(const char* path)
{
    if (!path) return nullptr;
    HLOCAL record = LocalAlloc(LHND, sizeof(Profile));
    if (!record) return nullptr;
    Profile* profile = static_cast<Profile*>(LocalLock(record));
    if (!profile) {
        LocalFree(record);
        return nullptr;
    }
    std::memset(profile, 0, sizeof *profile);
    profile->RecordHandle = record;
    profile->FileHandle = -1;

    LONG length = 0;
    HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR) {
        // A file that is there but cannot be read must not pass for a new
        // one: the next save would write an empty file over it.
        if (FileExists(path)) {
            ProfileClose(profile);
            return nullptr;
        }
    } else {
        if (file > INT16_MAX) {
            _lclose(file);
            ProfileClose(profile);
            return nullptr;
        }
        profile->FileHandle = int16_t(file);
        length = _llseek(file, 0, FILE_END);
        if (length < 0 || length > PROFILE_MAX_FILE || _llseek(file, 0, FILE_BEGIN) != 0) {
            ProfileClose(profile);
            return nullptr;
        }
    }

    HGLOBAL image = GlobalAlloc(GMEM_MOVEABLE, PROFILE_IMAGE_SIZE);
    profile->Image = image ? static_cast<char*>(GlobalLock(image)) : nullptr;
    if (!profile->Image) {
        if (image) GlobalFree(image);
        ProfileClose(profile);
        return nullptr;
    }
    if (length > 0 && _lread(file, profile->Image, UINT(length)) != UINT(length)) {
        ProfileClose(profile);
        return nullptr;
    }
    profile->Length = uint16_t(length);
    if (profile->Length > 0 && profile->Image[profile->Length - 1] != '\n') {
        profile->Image[profile->Length++] = '\r';
        profile->Image[profile->Length++] = '\n';
    }
    return profile;
}

void ProfileClose(Profile* profile)
{
    if (!profile) return;
    if (SearchProfile == profile) ResetSearch(nullptr);
    if (profile->Image) {
        HGLOBAL image = HGLOBAL(GlobalHandle(profile->Image));
        GlobalUnlock(image);
        GlobalFree(image);
        profile->Image = nullptr;
    }
    if (profile->FileHandle >= 0) _lclose(profile->FileHandle);
    profile->FileHandle = -1;
    HLOCAL record = profile->RecordHandle;
    LocalUnlock(record);
    LocalFree(record);
}

static int FindNamedSection(Profile* profile, const char* name)
{
    ResetSearch(profile);
    profile->LineNumber = 0;
    char pattern[PROFILE_LINE_SIZE];
    int n = std::snprintf(pattern, sizeof pattern, "[%s]", name);
    if (n < 0 || size_t(n) >= sizeof pattern) return 0;

    uint16_t pos = 0;
    uint16_t line = 1;
    while (pos < profile->Length) {
        pos = SkipBlanks(profile, pos);
        bool found = pos < profile->Length && profile->Image[pos] == '['
                     && uint32_t(profile->Length - pos) >= uint32_t(n)
                     && EqualNoCase(profile->Image + pos, pattern, size_t(n));
        // Over-long lines are stepped over, not taken for the end of the file.
        int lf = FindLineEnd(profile, pos, PROFILE_IMAGE_SIZE);
        if (lf < 0) break;
        pos = uint16_t(lf + 1);
        if (found) {
            Cursor = RememberedCursor = pos;
            CurrentLine = RememberedLine = line;
            profile->LineNumber = line;
            return line;
        }
        line++;
    }
    return 0;
}

// The next line of the current section into buffer (at least
// PROFILE_LINE_SIZE bytes): its line number, -1 at the end of the section,
// 0 when there is no section.
static int ReadSectionLine(Profile* profile, char* buffer)
{
    if (SearchProfile != profile || CurrentLine == 0) return 0;
    AtLongLine = false;
    for (;;) {
        CurrentLine++;
        profile->LineStart = profile->Image + Cursor;
        if (Cursor >= profile->Length) return -1;
        uint16_t pos = SkipBlanks(profile, Cursor);
        if (pos >= profile->Length || profile->Image[pos] == '[') return -1;
        profile->LineStart = profile->Image + pos;
        int lf = FindLineEnd(profile, pos, PROFILE_LINE_MAX);
        if (lf < 0) {
            AtLongLine = true;
            LongLineStart = pos;
            return -1;
        }
        Cursor = uint16_t(lf + 1);
        profile->NextLine = profile->Image + Cursor;
        if (profile->Image[pos] == ';') continue;
        int end = lf;
        if (end > pos && profile->Image[end - 1] == '\r') end--;
        if (buffer) {
            std::memcpy(buffer, profile->Image + pos, size_t(end - pos));
            buffer[end - pos] = 0;
        }
        profile->LineNumber = CurrentLine;
        return CurrentLine;
    }
}

int ProfileFindSection(Profile* profile, const char* name, char* buffer)
{
    if (!profile) return 0;
    if (!name) return ReadSectionLine(profile, buffer);
    if (*name) return FindNamedSection(profile, name);
    if (SearchProfile != profile) {
        ResetSearch(profile);
        profile->LineNumber = 0;
        return 0;
    }
    Cursor = RememberedCursor;
    CurrentLine = RememberedLine;
    AtLongLine = false;
    profile->LineNumber = RememberedLine;
    return RememberedLine;
}

int ProfileSkipLongLine(Profile* profile, char* buffer)
{
    if (!profile || !buffer || SearchProfile != profile || !AtLongLine) return 0;
    AtLongLine = false;
    // The image ends with LF, so the long line has an end.
    int lf = FindLineEnd(profile, LongLineStart, PROFILE_IMAGE_SIZE);
    if (lf < 0) return 0;
    size_t n = size_t(lf - LongLineStart);
    if (n > PROFILE_LINE_MAX - 1u) n = PROFILE_LINE_MAX - 1u;
    std::memcpy(buffer, profile->Image + LongLineStart, n);
    buffer[n] = 0;
    StrTruncateDbcs(buffer, uint16_t(n));
    profile->LineStart = profile->Image + LongLineStart;
    Cursor = uint16_t(lf + 1);
    profile->NextLine = profile->Image + Cursor;
    profile->LineNumber = CurrentLine;
    return 1;
}

int ProfileStepOverLongLines(Profile* profile, char* buffer, const char* fileName)
{
    while (ProfileSkipLongLine(profile, buffer)) {
        if (buffer[0] != ';') {
            StrTruncateDbcs(buffer, 200);
            IniErrorLogPrintf("%s %u:行が長すぎます %s...\r\n", fileName ? fileName : "", unsigned(profile->LineNumber),
                              buffer);
        }
        if (ProfileNextLine(profile, buffer)) return 1;
    }
    return 0;
}

static void DropTrailingBlanks(char* s, char* end)
{
    while (end > s && IsBlank(end[-1])) end--;
    *end = 0;
}

char* ProfileFindKey(Profile* profile, const char* key, char* buffer)
{
    if (!profile || !key || !buffer) return nullptr;
    size_t keyLength = std::strlen(key);
    for (int i = 0; i < PROFILE_SCAN_LINES; i++) {
        if (ReadSectionLine(profile, buffer) <= 0) return nullptr;
        char* equals = std::strchr(buffer, '=');
        char* value = equals ? equals + 1 : buffer + std::strlen(buffer);
        DropTrailingBlanks(buffer, equals ? equals : value);
        if (buffer[0] != key[0] || std::strlen(buffer) != keyLength
            || !EqualNoCase(buffer, key, keyLength))
            continue;
        for (char* p = value; *p; p++) {
            if (IsBlank(p[0]) && p[1] == ';') {
                *p = 0;
                break;
            }
        }
        DropTrailingBlanks(value, value + std::strlen(value));
        return value;
    }
    return nullptr;
}

static bool HasControlChar(const char* s)
{
    for (; *s; s++)
        if (uint8_t(*s) < 0x20 && *s != '\t') return true;
    return false;
}

char* ProfileReadLine(Profile* profile, char* buffer)
{
    if (!profile || !buffer) return nullptr;
    for (int i = 0; i < PROFILE_SCAN_LINES; i++) {
        if (ReadSectionLine(profile, buffer) <= 0) return nullptr;
        if (!HasControlChar(buffer)) return buffer;
    }
    return nullptr;
}

int ProfileNextLine(Profile* profile, char* buffer)
{
    if (!profile || !buffer || profile->Length == 0) return 0;
    while (ProfileReadLine(profile, buffer))
        if (buffer[0]) return 1;
    return 0;
}

int ProfileFirstLine(Profile* profile, const char* section, char* buffer)
{
    if (!profile || !section || !buffer || profile->Length == 0) return 0;
    if (ProfileFindSection(profile, section, nullptr) <= 0) return 0;
    return ProfileNextLine(profile, buffer);
}

char* ProfileGetString(Profile* profile, const char* section, const char* key, char* buffer,
                       int size)
{
    if (!buffer || size <= 0) return nullptr;
    buffer[0] = 0;
    if (!profile || !section || !key || profile->Length == 0) return nullptr;
    if (ProfileFindSection(profile, section, nullptr) <= 0) return nullptr;
    char line[PROFILE_LINE_SIZE];
    char* value = ProfileFindKey(profile, key, line);
    if (!value) return nullptr;
    size_t n = std::strlen(value);
    if (n > size_t(size - 1)) n = size_t(size - 1);
    std::memcpy(buffer, value, n);
    buffer[n] = 0;
    StrTruncateDbcs(buffer, uint16_t(n));
    return buffer;
}

int ProfileSetString(Profile* profile, const char* section, const char* key, const char* value)
{
    if (!profile || !section || !key || !value || !profile->Image) return 0;
    char text[2 * PROFILE_LINE_SIZE];
    int lineLength = std::snprintf(text, PROFILE_LINE_SIZE, "%s=%s\r\n", key, value);
    if (lineLength < 0 || lineLength > PROFILE_LINE_MAX) return 0;

    uint32_t start, end;
    int textLength = lineLength;
    bool newSection = false;
    if (ProfileFindSection(profile, section, nullptr) > 0) {
        char line[PROFILE_LINE_SIZE];
        bool found = ProfileFindKey(profile, key, line) != nullptr;
        start = uint32_t(profile->LineStart - profile->Image);
        end = found ? uint32_t(profile->NextLine - profile->Image) : start;
    } else {
        if (!*section) return 0;  // no section to write into
        int headerLength = std::snprintf(text, PROFILE_LINE_SIZE, "[%s]\r\n", section);
        if (headerLength < 0 || headerLength > PROFILE_LINE_MAX) return 0;
        std::snprintf(text + headerLength, PROFILE_LINE_SIZE, "%s=%s\r\n", key, value);
        textLength = headerLength + lineLength;
        start = end = profile->Length;
        newSection = true;
    }

    uint32_t newLength = profile->Length - (end - start) + uint32_t(textLength);
    if (newLength > PROFILE_IMAGE_SIZE) return 0;
    char* image = profile->Image;
    std::memmove(image + start + textLength, image + end, profile->Length - end);
    std::memcpy(image + start, text, size_t(textLength));
    int delta = int(newLength) - int(profile->Length);
    profile->Length = uint16_t(newLength);
    if (Cursor >= end && Cursor > start) Cursor = uint16_t(Cursor + delta);

    if (newSection) FindNamedSection(profile, section);
    return 1;
}

int ProfileSave(Profile* profile, const char* path)
{
    if (!profile) return 0;
    if (!path || !profile->Image || std::strlen(path) >= size_t(PATH_SIZE)) {
        ProfileClose(profile);
        return 0;
    }
    // The file read is closed before its name moves to the backup.
    bool hadFile = profile->FileHandle >= 0;
    size_t length = profile->Length;
    char* image = static_cast<char*>(std::malloc(length + 1));
    if (image) std::memcpy(image, profile->Image, length);
    ProfileClose(profile);
    if (!image) return 0;
    int r = WriteFileSafely(path, image, length, hadFile);
    std::free(image);
    return r;
}

int ReplaceFileWithBackup(const char* path, const char* data, size_t length)
{
    return WriteFileSafely(path, data, length, true);
}

int WriteFileSafely(const char* path, const char* data, size_t length, bool keepOld)
{
    if (!path || !data || std::strlen(path) >= size_t(PATH_SIZE)) return 0;
    // Written in place only when there is nothing to keep: no file was read
    // and none has appeared under the name since.
    bool direct = !keepOld && !FileExists(path);
    char temp[PATH_SIZE];
    std::strcpy(temp, path);
    HFILE out;
    if (direct) {
        out = _lcreat(temp, 0);
    } else {
        // A new private file, never one planted under the name; it takes the
        // file's permissions before it takes its name.
        char* slash = std::strrchr(temp, '/');
        *(slash ? slash + 1 : temp) = 0;
        out = CreateTempFile(temp);
        if (out != HFILE_ERROR && FileExists(path) && plat::TakeFileMode(out, path) != 0) {
            _lclose(out);
            DeleteMadeFile(temp);
            out = HFILE_ERROR;
        }
    }
    if (out == HFILE_ERROR) return 0;
    bool written = true;
    for (size_t done = 0; written && done < length;) {
        UINT chunk = UINT(length - done > 0x8000 ? 0x8000 : length - done);
        written = _lwrite(out, data + done, chunk) == chunk;
        done += chunk;
    }
    if (!written) {
        _lclose(out);
        _unlink(temp);
        return 0;
    }
    if (_lclose(out) != 0) {
        _unlink(temp);
        return 0;
    }
    if (direct) return 1;

    // The backup and temporary names are taken as spelled, beside the file
    // under its spelling on disk.
    char file[PATH_SIZE];
    if (plat::CanonicalName(path, file, sizeof file) != 0) std::strcpy(file, path);
    path = file;
    char backup[PATH_SIZE];
    MakeBackupName(path, backup);
    if (!backup[0]) {
        DeleteMadeFile(temp);
        return 0;
    }
    // The old file becomes the backup, and the backup before it is dropped,
    // only once the new file has taken the name.  A file named *.BAK is its
    // own backup name (also where the folder ignores case): it keeps none.
    // A link to the file under the backup name, hard or symbolic, is an
    // entry of its own and is dropped as any older backup is.
    bool own = SamePath(path, backup) || plat::SameEntry(path, backup);
    return PutMadeFileInPlace(temp, path, own ? nullptr : backup, nullptr);
}
