// Backup, generation, automatic-backup and mirror names, and the stamps in
// a document's first lines.  A backup path never names the file itself: a
// backup directory that resolves to the file's own directory falls back to
// ".BAK" beside the file.
#include "textstore/backup.h"

#include <cstdio>
#include <cstring>

#include "common/wstr.h"
#include "textstore/winutil.h"
#include "win.h"

// Builds the path names used when saving and finds the stamps in a document's text. SplitName,
// which steps over double-byte characters, is the base of the path makers; MakeBackupPath also
// asks UsableBackupDir whether the chosen directory will do, and MakeGenerationPath turns a backup
// path into the name of an older one. A path that does not fit gives 0 and an empty out. The stamp
// finders leave the text alone and hand back a place, a run length and a replacement, which the
// caller has to put in.
[[maybe_unused]] static const char Version[] = "@(#)backup.cpp version=1";

// Offsets of the name part (after the last '/') and of the extension (the
// last '.' in the name part, or the end) of path.
static void SplitName(const char* path, int* name, int* ext) {
    int n = 0;
    int len = int(std::strlen(path));
    for (int i = 0; i < len; ++i) {
        // In Shift-JIS the second byte of a character can be 0x5C, the backslash code, and would
        // otherwise pass for a separator.
        if (IsLeadByte(uint8_t(path[i])) && i + 1 < len) {
            ++i;
            continue;
        }
        if (path[i] == '/' || path[i] == '\\' || path[i] == ':') n = i + 1;
    }
    int e = len;
    // The search starts at the name, so a dot in a directory does not count. In "/A/.PROFILE" the
    // name and the extension both start at 3.
    for (int i = n; i < len; ++i) {
        if (IsLeadByte(uint8_t(path[i])) && i + 1 < len) {
            ++i;
            continue;
        }
        if (path[i] == '.') e = i;
    }
    *name = n;
    *ext = e;
}

// n is what snprintf returns, the length it wanted to write. A value of PATH_BUFFER_SIZE or more
// means the text was cut, and a negative one an error.
static int Fits(int n) { return n > 0 && n < PATH_BUFFER_SIZE; }

// True when dir (ending in '/') names an existing directory holding an
// entry, other than the directory of path; canonical names are compared.
static bool UsableBackupDir(const char* dir, const char* path) {
    char pattern[PATH_BUFFER_SIZE + 8];
    std::snprintf(pattern, sizeof pattern, "%s*.*", dir);
    char canon[PATH_BUFFER_SIZE + 8];
    std::snprintf(canon, sizeof canon, "%s", pattern);
    if (CanonicalizePath(canon) != 0) return false;
    find_t found;
    if (_dos_findfirst(pattern, _A_NORMAL | _A_RDONLY | _A_HIDDEN | _A_SUBDIR | _A_ARCH, &found) != 0)
        return false;
    _dos_findclose(&found);
    // The file's own directory as a search pattern, canonical in the same way.
    int name, ext;
    SplitName(path, &name, &ext);
    // Ends in the same "*.*" as pattern, so the two canonical strings differ only if the
    // directories do.
    char own[PATH_BUFFER_SIZE + 8];
    std::snprintf(own, sizeof own, "%.*s*.*", name, path);
    if (CanonicalizePath(own) != 0) return true;
    return std::strcmp(canon, own) != 0;
}

void MakeAutoBackupExtension(char* nameExt, int size) {
    int name, ext;
    SplitName(nameExt, &name, &ext);
    int len = int(std::strlen(nameExt));
    int extLen = len - ext;  // with the dot
    if (extLen <= 1) {
        // Writing at ext covers both "MEMO" and "MEMO.", since a lone dot is overwritten; both
        // give "MEMO.~~~". Shorter extensions are filled up instead: ".C" becomes ".C~~" and ".CC"
        // becomes ".CC~".
        std::snprintf(nameExt + ext, size_t(size - ext), ".~~~");
    } else if (extLen == 2) {
        std::snprintf(nameExt + len, size_t(size - len), "~~");
    } else if (extLen == 3) {
        std::snprintf(nameExt + len, size_t(size - len), "~");
    } else {
        // The last byte becomes '~', or both bytes of a last double-byte
        // character.
        bool dbcs = extLen >= 3 && IsLeadByte(uint8_t(nameExt[len - 2])) &&
                    !IsLeadByte(uint8_t(nameExt[len - 3]));
        // The name keeps its length here: "MEMO.TXT" becomes "MEMO.TX~".
        nameExt[len - 1] = '~';
        if (dbcs) nameExt[len - 2] = '~';
    }
}

int MakeBackupPath(const char* path, const char* backupDir, bool automatic, char* out) {
    int name, ext;
    SplitName(path, &name, &ext);
    char dir[PATH_BUFFER_SIZE];
    // Stays true unless the directory passes the checks below, so a path that is too long also
    // falls back to the file's own directory.
    bool beside = true;
    if (backupDir && backupDir[0]) {
        int n;
        if (backupDir[0] == '/' || backupDir[0] == '\\')
            n = std::snprintf(dir, sizeof dir, "%s", backupDir);
        else
            n = std::snprintf(dir, sizeof dir, "%.*s%s", name, path, backupDir);
        // The limit is one below the buffer size so that the added slash and the terminating zero
        // still fit.
        if (n > 0 && n < PATH_BUFFER_SIZE - 1) {
            if (dir[n - 1] != '/' && dir[n - 1] != '\\') {
                dir[n++] = '/';
                dir[n] = 0;
            }
            beside = !UsableBackupDir(dir, path);
        }
    }
    char nameExt[PATH_BUFFER_SIZE];
    int n;
    if (beside) {
        if (automatic) {
            std::snprintf(nameExt, sizeof nameExt, "%s", path + name);
            MakeAutoBackupExtension(nameExt, sizeof nameExt);
            n = std::snprintf(out, PATH_BUFFER_SIZE, "%.*s%s", name, path, nameExt);
        } else {
            // The extension is replaced, not added to: "/A/MEMO.TXT" gives "/A/MEMO.BAK". In
            // another directory the full name is kept, as in "/A/OLD/MEMO.TXT" for the directory
            // "OLD".
            n = std::snprintf(out, PATH_BUFFER_SIZE, "%.*s.BAK", ext, path);
        }
    } else {
        std::snprintf(nameExt, sizeof nameExt, "%s", path + name);
        if (automatic) MakeAutoBackupExtension(nameExt, sizeof nameExt);
        n = std::snprintf(out, PATH_BUFFER_SIZE, "%s%s", dir, nameExt);
    }
    if (!Fits(n)) {
        out[0] = 0;
        return 0;
    }
    return 1;
}

int MakeGenerationPath(const char* backup, int n, char* out) {
    int name, ext;
    SplitName(backup, &name, &ext);
    // "/A/MEMO.BAK" with n 2 gives "/A/MEMO.BK2". n is written as it comes; keeping it in range is
    // up to the caller.
    int len = std::snprintf(out, PATH_BUFFER_SIZE, "%.*s.BK%d", ext, backup, n);
    if (!Fits(len)) {
        out[0] = 0;
        return 0;
    }
    return 1;
}

static uint32_t RotateLeft(uint32_t v) { return (v << 1) | (v >> 31); }

// The result becomes part of a file name, so changing a step here would give a document a
// different mirror name than before. Sums wrap at 32 bits.
uint32_t MirrorHash(const char* buffer) {
    uint32_t hash = 0;
    size_t len = std::strlen(buffer);
    for (size_t i = 0; i < len; ++i) {
        uint32_t b = uint8_t(buffer[i]);
        if (i < 4) {
            // The first four bytes are shifted in: "ABCD" gives 0x42434400, the first byte having
            // left at the top.
            hash = (hash + b) << 8;
            continue;
        }
        hash += b;
        hash = RotateLeft(hash);
        if (i % 4 == 0) hash += 2 * b;
        hash = RotateLeft(RotateLeft(hash));
    }
    return hash;
}

int MakeMirrorPath(const char* path, const char* mirrorDir, char* out) {
    // A path without a drive letter is on the one fixed drive, C:.
    char drive = 'C';
    const char* p = path;
    if (path[0] && path[1] == ':') {
        drive = path[0];
        if (drive >= 'a' && drive <= 'z') drive = char(drive - 'a' + 'A');
        p = path + 2;
    } else if (path[0] != '/') {
        // Marks a path that has neither a drive nor a leading '/'.
        drive = '@';
    }
    int name, ext;
    SplitName(p, &name, &ext);
    char buffer[PATH_BUFFER_SIZE + 8];
    std::snprintf(buffer, sizeof buffer, "%.*s----%s", name, p, p + name);
    uint8_t sum = 0;
    // Summed before the upper-casing below, so "memo.txt" and "MEMO.TXT" share a hash but differ
    // in the last two digits.
    for (const char* q = p + name; *q; ++q) sum = uint8_t(sum + uint8_t(*q));
    StrUprDbcs(buffer);
    uint32_t hash = MirrorHash(buffer);
    size_t dirLen = std::strlen(mirrorDir);
    const char* slash = dirLen && (mirrorDir[dirLen - 1] == '/' || mirrorDir[dirLen - 1] == '\\') ? "" : "/";
    // For "/A/MEMO.TXT" the buffer "/A/----MEMO.TXT" has 15 bytes and the name sums to 604, or 92
    // in a byte; 107 is 6B, so the name ends in ".C6B".
    int n = std::snprintf(out, PATH_BUFFER_SIZE, "%s%s%08lX.%c%02X", mirrorDir, slash,
                          static_cast<unsigned long>(hash), drive,
                          unsigned((std::strlen(buffer) + sum) & 0xFF));
    if (!Fits(n)) {
        out[0] = 0;
        return 0;
    }
    return 1;
}

// First occurrence of pattern in text[0..length) starting at a character
// boundary (double-byte characters and escape pairs stepped over).
static int FindAtBoundary(const char* text, int length, const char* pattern) {
    int m = int(std::strlen(pattern));
    for (int i = 0; i + m <= length;) {
        if (std::memcmp(text + i, pattern, size_t(m)) == 0) return i;
        uint8_t b = uint8_t(text[i]);
        // A trail byte can have the code of a letter, so a match must not begin inside a
        // character. A lead byte at the very end counts as one byte.
        i += (IsLeadByte(b) || b == 0xFF) && i + 1 < length ? 2 : 1;
    }
    return -1;
}

static int SkipBlanks(const char* text, int length, int i) {
    while (i < length && (text[i] == ' ' || text[i] == '\t')) ++i;
    return i;
}

int ParseBakStamp(const char* text, int length, int backupn) {
    int at = FindAtBoundary(text, length, "bak=");
    if (at < 0) return backupn;
    int value = 0;
    int i = at + 4;
    int digits = 0;
    // Six digits at most keep value well inside an int. "bak=3" gives 3, while "bak=12" and "bak="
    // with no digit after it give 1; blanks are not skipped here.
    while (i < length && text[i] >= '0' && text[i] <= '9' && digits < 6) {
        value = value * 10 + (text[i] - '0');
        ++i;
        ++digits;
    }
    return value >= 1 && value <= 9 ? value : 1;
}

int FindVersionStamp(const char* text, int length, int* start, int* run, char* replacement) {
    int at = FindAtBoundary(text, length, "version=");
    if (at < 0) return 0;
    int i = SkipBlanks(text, length, at + 8);
    int j = i;
    unsigned long value = 0;
    while (j < length && text[j] >= '0' && text[j] <= '9') {
        // Digits past the ninth significant one are not added, so value + 1 is at most 1000000000
        // and fits the 16 bytes. The run still covers them, so they are replaced too.
        if (value < 100000000UL) value = value * 10 + unsigned(text[j] - '0');
        ++j;
    }
    *start = i;
    *run = j - i;
    // No digits means a run of 0, so "1" is inserted. "version=9" gives a run of 1 and "10", so
    // the text can grow.
    if (j == i)
        std::strcpy(replacement, "1");
    else
        std::snprintf(replacement, 16, "%u", unsigned(value + 1));
    return 1;
}

int FindDateTimeStamp(const char* text, int length, int* start, int* run, char* replacement,
                      unsigned year, unsigned month, unsigned day, unsigned hour,
                      unsigned minute, unsigned second) {
    int at = FindAtBoundary(text, length, "datetime=");
    if (at < 0) return 0;
    int i = SkipBlanks(text, length, at + 9);
    if (i < length && text[i] == '"') ++i;
    static const char Template[] = "9999/99/99 99:99:99";
    int k = 0;
    // A partial match counts: "2024/1/5" stops at the second slash with a run of 6, and "/5" stays
    // behind the new stamp.
    while (Template[k] && i + k < length) {
        char c = text[i + k];
        bool ok = Template[k] == '9' ? (c >= '0' && c <= '9') : c == Template[k];
        if (!ok) break;
        ++k;
    }
    *start = i;
    *run = k;
    // The remainders hold the fields to their widths, so the stamp is 19 characters long.
    std::snprintf(replacement, 32, "%4u/%02u/%02u %02u:%02u:%02u", year % 10000, month % 100,
                  day % 100, hour % 100, minute % 100, second % 100);
    return 1;
}

void SaveConversionSummary(const Document* doc, char* out) {
    out[0] = 0;
    if (doc->TabToSpace == 1) std::strcpy(out, "sp→tab ");
    if (doc->TabToSpace == 2) std::strcpy(out, "tab→sp ");
    char kinds[32] = "";
    if (doc->DelLastSp) std::strcat(kinds, ",Sp");
    if (doc->DelLastZsp) std::strcat(kinds, ",Zsp");
    if (doc->DelLastTab) std::strcat(kinds, ",Tab");
    if (!kinds[0]) return;
    if (out[0]) std::strcat(out, "  ");
    // The first comma turns into the blank after "Del": ",Sp,Tab" ends up as "Del Sp,Tab".
    kinds[0] = ' ';
    std::strcat(out, "Del");
    std::strcat(out, kinds);
}
