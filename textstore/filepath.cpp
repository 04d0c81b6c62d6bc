// Path and file routines shared by the text store, saving, the INI engine
// and the file dialogs.  Paths use '/' inside the program; '\' is made
// only where a path leaves it.  Every routine reports by result only.
// On this system the "DOS 8.3" check is "a name the file system can
// store": the same syntax rules, with the length limits of the file layer.
#include "textstore/filepath.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/wstr.h"
#include "textstore/errorlog.h"
#include "textstore/msgbox.h"
#include "textstore/trace.h"

// Path checks, name building and file primitives on top of DOS-style calls. Paths live in buffers
// of PATH_SIZE bytes, and one that does not fit is refused, not cut. Separators are searched with
// Shift-JIS in mind, because the second byte of a character can equal a backslash. Names the
// program makes itself are handled under an ExactNames guard, and PutMadeFileInPlace builds on the
// temporary name and forced delete routines to swap a finished file in with a way back at each
// step.
[[maybe_unused]] static const char Version[] = "@(#)filepath.cpp version=1";

// Steps over two-byte characters whole: the second byte can be 0x5C, as in 0x95 0x5C, and
// replacing it would damage the character. A lead byte with nothing after it ends the walk.
static void SlashesAtCharStarts(char* s, char from, char to)
{
    for (char* p = s; *p;) {
        if (IsLeadByte(uint8_t(*p))) {
            if (!p[1]) break;
            p += 2;
            continue;
        }
        if (*p == from) *p = to;
        p++;
    }
}

char* PathToBackslash(char* path)
{
    SlashesAtCharStarts(path, '/', '\\');
    return path;
}

char* PathToSlash(char* path)
{
    SlashesAtCharStarts(path, '\\', '/');
    return path;
}

// Needs an out buffer of PATH_SIZE bytes. The longest path accepted is 255 bytes, which with its
// null fills the buffer; a null path gives an empty out and 0.
int CopyPathBounded(char* out, const char* path)
{
    size_t n = path ? std::strlen(path) : 0;
    if (!path || n >= size_t(PATH_SIZE)) {
        out[0] = 0;
        return 0;
    }
    std::memcpy(out, path, n + 1);
    return 1;
}

int AcceptOutsidePath(char* out, const char* path)
{
    if (CopyPathBounded(out, path)) return 1;
    MessageBoxPrintf(nullptr, MB_OK | MB_ICONEXCLAMATION, "パス名が長すぎます\n%.200s...",
                     path ? path : "");
    return 0;
}

// Longest name and extension of one component.  The original limits were
// 8 and 3; here a component may be as long as the file system allows.
static constexpr size_t NAME_LIMIT = 255;

// Returns 1 for a bad path and 0 for a good one, by syntax alone, without looking at the disk. The
// wildcards * and ? are let through.
int IsInvalidDosPath(const char* path)
{
    char copy[PATH_SIZE];
    if (!CopyPathBounded(copy, path)) return 1;
    PathToSlash(copy);
    char* rest = copy;
    // A colon is allowed only right after a leading drive letter: "C:/a" goes on from "/a", while
    // "ab:c" is refused here. With no leading letter the character loop below refuses the colon.
    if (std::isalpha(uint8_t(copy[0])) && std::strchr(copy, ':')) {
        if (copy[1] != ':') return 1;
        rest = copy + 2;
    }
    for (const char* p = rest; *p;) {
        if (IsLeadByte(uint8_t(*p))) {
            if (!p[1]) break;
            p += 2;
            continue;
        }
        if (std::strchr("<>=+,\":", *p)) return 1;
        p++;
    }
    // Components: the name before the first '.', the extension after it.
    for (char* comp = rest;;) {
        char* slash = std::strchr(comp, '/');
        size_t len = slash ? size_t(slash - comp) : std::strlen(comp);
        // For "memo.tar.gz" the length is 11, the name 4 and the extension 11 - 4 - 1 = 6, since
        // the first dot divides them.
        const char* dot = static_cast<const char*>(std::memchr(comp, '.', len));
        size_t name = dot ? size_t(dot - comp) : len;
        size_t ext = dot ? len - name - 1 : 0;
        if (name > NAME_LIMIT || ext > NAME_LIMIT || len > NAME_LIMIT) return 1;
        if (!slash) break;
        comp = slash + 1;
    }
    return 0;
}

static const unsigned AllEntries = _A_NORMAL | _A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_SUBDIR | _A_ARCH;

static bool AnyEntry(const char* pattern)
{
    find_t found{};
    if (_dos_findfirst(pattern, AllEntries, &found)) return false;
    _dos_findclose(&found);
    return true;
}

// A path with wildcards is never a directory, and one ending in '/' is taken as a directory
// without a look at the disk. Otherwise a search inside it must find at least one entry.
int IsDirectory(const char* path)
{
    if (std::strpbrk(path, "*?")) return 0;
    size_t n = std::strlen(path);
    if (n && StrLastChar(path) == '/') return 1;
    char pattern[PATH_SIZE + 8];
    // The pattern adds four characters and the null, hence 5.
    if (n + 5 >= sizeof pattern) return 0;
    std::snprintf(pattern, sizeof pattern, "%s/*.*", path);
    return AnyEntry(pattern) ? 1 : 0;
}

int PathDirExists(const char* path)
{
    char dir[PATH_SIZE + 8];
    if (!CopyPathBounded(dir, path)) return 0;
    PathToSlash(dir);
    char* cut = StrRChrDbcs(dir, '/');
    if (!cut && std::isalpha(uint8_t(dir[0])) && dir[1] == ':') cut = dir + 1;
    if (cut) cut[1] = 0;
    else dir[0] = 0;
    std::strcat(dir, "*.*");
    return AnyEntry(dir) ? 1 : 0;
}

uint64_t DiskFreeBytes(int drive)
{
    diskfree_t space{};
    if (_dos_getdiskfree(unsigned(drive), &space)) return 0;
    // The cast comes first so that the whole product is 64-bit: 2,000,000 clusters of 8 sectors of
    // 512 bytes are 8,192,000,000, too much for 32 bits.
    return uint64_t(space.avail_clusters) * space.sectors_per_cluster * space.bytes_per_sector;
}

uint64_t PathFreeBytes(const char* path)
{
    uint64_t freeBytes = 0, total = 0;
    if (!GetDiskFreeSpace64(path, &freeBytes, &total)) return 0;
    return freeBytes;
}

// Returns 0 when the file was deleted and -1 when it did not exist or would not go. A failed first
// try is repeated after the attributes are reset, which clears read-only.
int FileDeleteForce(const char* path)
{
    if (_access(path, 0) != 0) return -1;
    if (_unlink(path) == 0) return 0;
    _dos_setfileattr(path, _A_ARCH);
    return _unlink(path) == 0 ? 0 : -1;
}

// Counts from 0 for A:, whereas DiskFreeBytes and IsFixedDrive take 1 for A: and 0 for the current
// drive.
int CurrentDrive() { return _getdrive() - 1; }

// Start of the last component (after the last '/' or the drive's ':').
static const char* LastComponent(const char* path)
{
    const char* slash = StrRChrDbcs(path, '/');
    const char* back = StrRChrDbcs(path, '\\');
    if (back > slash) slash = back;
    if (slash) return slash + 1;
    if (std::isalpha(uint8_t(path[0])) && path[1] == ':') return path + 2;
    return path;
}

void MakeBackupName(const char* path, char* out)
{
    char name[PATH_SIZE];
    if (!CopyPathBounded(name, path)) {
        out[0] = 0;
        return;
    }
    char* last = name + (LastComponent(name) - name);
    // Cuts at the first dot of the last component, so "C:/v1.2/a.tar.gz" gives "C:/v1.2/a.BAK" and
    // dots in directory names are left alone.
    char* dot = StrChrDbcs(last, '.');
    if (dot) *dot = 0;
    // A name that would not fit is refused (empty), never cut: a cut name
    // could be another file's.
    if (std::strlen(name) + 4 >= size_t(PATH_SIZE)) {
        out[0] = 0;
        return;
    }
    std::strcpy(out, name);
    std::strcat(out, ".BAK");
}

void PathNameExt(const char* path, char* out)
{
    const char* name = LastComponent(path);
    CopyPathBounded(out, name);
}

unsigned DosExtendedError() { return GetDosError(); }

// Three results: 1 fixed, 0 removable, -1 for other types such as network drives.
int IsFixedDrive(int drive)
{
    int letter = drive ? drive - 1 : CurrentDrive();
    UINT type = GetDriveType(letter);
    if (type == DRIVE_FIXED) return 1;
    if (type == DRIVE_REMOVABLE) return 0;
    return -1;
}

void GetFontCharSize(HWND window, HDC dc, HFONT font, int* width, int* height)
{
    HDC use = dc ? dc : GetDC(window);
    // The old font goes back before the context is released. A context passed in stays the
    // caller's and is not released here.
    HGDIOBJ old = SelectObject(use, font);
    TEXTMETRIC tm{};
    GetTextMetrics(use, &tm);
    SelectObject(use, old);
    if (!dc) ReleaseDC(window, use);
    if (width) *width = tm.tmAveCharWidth;
    if (height) *height = tm.tmHeight;
}

// Finds a free name but does not create the file; CreateTempFile does both. The directory must end
// in its separator, because the name is joined on directly: counter 0 gives ~~VJW000.$$$ and 4096
// gives ~~VJW1000.$$$.
int AppendTempFileName(char* directory)
{
    ExactNames exact;
    size_t n = std::strlen(directory);
    char name[PATH_SIZE + 16];
    for (unsigned counter = 0; counter < 65000; counter++) {
        int len = std::snprintf(name, sizeof name, "%s~~VJW%03X.$$$", directory, counter);
        if (len >= PATH_SIZE) return 0;
        if (_access(name, 0) != 0) {
            std::memcpy(directory, name, size_t(len) + 1);
            return 1;
        }
    }
    if (n + 12 >= size_t(PATH_SIZE)) return 0;
    std::strcat(directory, "$$$$$$$$.$$$");
    return 1;
}

HFILE CreateTempFile(char* directory)
{
    ExactNames exact;
    char name[PATH_SIZE + 16];
    for (unsigned counter = 0; counter < 65000; counter++) {
        int len = std::snprintf(name, sizeof name, "%s~~VJW%03X.$$$", directory, counter);
        if (len >= PATH_SIZE) return HFILE_ERROR;
        HFILE file;
        // Creation fails when the name exists, so test and creation are one step and two instances
        // cannot get the same file. Only that error moves on to the next number; another one would
        // likely recur, so it ends the search.
        unsigned error = _dos_creatnew(name, _A_HIDDEN, &file);
        if (error == DOSERR_FILE_EXISTS) continue;
        if (error) return HFILE_ERROR;
        std::memcpy(directory, name, size_t(len) + 1);
        return file;
    }
    return HFILE_ERROR;
}

void DeleteAbandonedTempFiles(const char* directory)
{
    char pattern[PATH_SIZE + 16];
    if (std::snprintf(pattern, sizeof pattern, "%s~~VJW*.$$$", directory) >= PATH_SIZE) return;
    ExactNames exact;
    find_t found;
    if (_dos_findfirst(pattern, _A_NORMAL | _A_HIDDEN | _A_RDONLY | _A_ARCH, &found) != 0) return;
    do {
        char path[PATH_SIZE + 256];
        if (std::snprintf(path, sizeof path, "%s%s", directory, found.name) >= PATH_SIZE) continue;
        // The name pattern alone is not enough to delete a file; this check decides.
        if (plat::IsAbandonedFile(path)) {
            DebugPrintf("abandoned %s ", path);
            FileDeleteForce(path);
        }
    } while (_dos_findnext(&found) == 0);
}

int DeleteMadeFile(const char* path)
{
    ExactNames exact;
    return FileDeleteForce(path);
}

int RenameMadeFile(const char* from, const char* to)
{
    ExactNames exact;
    return _rename(from, to);
}

int PutMadeFileInPlace(const char* made, const char* target, const char* backup, const char* older)
{
    ExactNames exact;
    bool hasTarget = _access(target, 0) == 0;
    bool hasBackup = backup && _access(backup, 0) == 0;
    bool rotate = hasBackup && older;
    // The one file a good save drops waits under a temporary name of its
    // own folder until the new file has taken the target's name.
    const char* drop = nullptr;
    // Picks the file that loses its place: the target without a backup name, the old backup
    // without an older name, else the older file if it exists.
    if (!backup)
        drop = hasTarget ? target : nullptr;
    else if (hasBackup)
        drop = !older ? backup : _access(older, 0) == 0 ? older : nullptr;
    char aside[PATH_SIZE] = "";
    bool dropped = false, rotated = false, backedUp = false;
    // Runs the finished renames backwards. The target must leave the backup name before the old
    // backup can return to it, and that must leave the older name before the dropped file returns.
    // The error is logged first, before these renames can change it.
    auto undo = [&](const char* from, const char* to) {
        LOG_ERROR("%s %s %u", from, to, unsigned(GetDosError()));
        if (backedUp) _rename(backup, target);
        if (rotated) _rename(older, backup);
        if (dropped) _rename(aside, drop);
        FileDeleteForce(made);
        return 0;
    };
    if (drop) {
        std::snprintf(aside, sizeof aside, "%s", drop);
        char* slash = std::strrchr(aside, '/');
        *(slash ? slash + 1 : aside) = 0;
        if (!AppendTempFileName(aside)) return undo(drop, aside);
        if (_rename(drop, aside) != 0) return undo(drop, aside);
        dropped = true;
    }
    // With a.txt, a.BAK and a.OLD present, a.OLD has gone aside; now a.BAK becomes a.OLD, a.txt
    // becomes a.BAK and the made file becomes a.txt.
    if (rotate) {
        if (_rename(backup, older) != 0) return undo(backup, older);
        rotated = true;
    }
    if (hasTarget && backup) {
        if (_rename(target, backup) != 0) return undo(target, backup);
        backedUp = true;
    }
    if (_rename(made, target) != 0) return undo(made, target);
    // The new file is already in place, so a leftover that cannot be deleted is logged and the
    // result stays 1.
    if (dropped && FileDeleteForce(aside) != 0) LOG_ERROR("%s %u", aside, unsigned(GetDosError()));
    return 1;
}

LONG FileLength(HFILE file)
{
    LONG here = _llseek(file, 0, FILE_CURRENT);
    LONG end = _llseek(file, 0, FILE_END);
    // Puts the position back, so a caller in the middle of reading is not disturbed.
    _llseek(file, here, FILE_BEGIN);
    return end;
}

LONG FileTell(HFILE file) { return _llseek(file, 0, FILE_CURRENT); }

// Code 0 stands for the last DOS error. The buffer's size is not checked, so the caller must give
// room for the longest text. A code without its own text is shown in hex and decimal: 53 gives
// "(35:53)".
char* GetDosErrorText(unsigned code, char* buffer)
{
    if (code == 0) code = DosExtendedError();
    const char* text = nullptr;
    switch (code) {
    case 2: text = "ファイルが見つかりません"; break;
    case 3: text = "パス名が不正です"; break;
    case 4: text = "これ以上ファイルを開けません"; break;
    case 5: text = "アクセスできません"; break;
    case 15: text = "ドライブ名が無効です"; break;
    case 19: text = "書き込みできません"; break;
    case 21: text = "ドライブの準備ができていません"; break;
    case 27: text = "フォーマットされていません"; break;
    case 32: text = "共有違反です\n他のアプリがファイルを使用中です"; break;
    case 123: text = "ファイル名にシフトJISで表せない文字(〓)があります"; break;
    case 2106:
    case 4096: text = "パスまたはファイル名が不正です"; break;
    }
    if (text) std::strcpy(buffer, text);
    else std::sprintf(buffer, "ディスクエラー(%X:%u)", code, code);
    return buffer;
}

int IsWindows95()
{
    DWORD v = GetVersion();
    unsigned major = v & 0xFF, minor = (v >> 8) & 0xFF;
    // The major version is in the low byte and the minor in the next. Windows 95 can report itself
    // as 3.95, so 3.10 gives 0 while 3.95 and 4.0 give 1.
    return major > 3 || (major == 3 && minor >= 95);
}

int IsWindowsNT() { return (GetWinFlags() & WF_WINNT) ? 1 : 0; }
