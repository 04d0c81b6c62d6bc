// DOS-style path and file routines: path checks, free space, forced
// deletion, temporary and backup names, DOS error texts, separators.
#pragma once

#include <cstdint>

#include "plat/kernel.h"
#include "win.h"

inline constexpr int PATH_SIZE = 256;

int IsInvalidDosPath(const char* path);
int IsDirectory(const char* path);
int PathDirExists(const char* path);
// Free bytes of a drive (0 current, 1 A:, 3 C:), as a 64-bit figure: a
// disk with more than 2 GiB free is not "full".
uint64_t DiskFreeBytes(int drive);
int FileDeleteForce(const char* path);
int CurrentDrive();
// An empty out when the backup name would not fit the path buffer.
void MakeBackupName(const char* path, char* out);
void PathNameExt(const char* path, char* out);
unsigned DosExtendedError();
int IsFixedDrive(int drive);
void GetFontCharSize(HWND window, HDC dc, HFONT font, int* width, int* height);
// Appends the first free temporary name to a directory buffer of
// PATH_SIZE bytes; 0 when the name would not fit (the buffer unchanged).
int AppendTempFileName(char* directory);
// Creates the first free temporary name of a directory buffer of
// PATH_SIZE bytes as a new file, private to its owner and held exclusively;
// a name that anything holds already (a file, a link, another instance's
// new file) moves on to the next.  The buffer becomes the file's name.  The
// handle, or HFILE_ERROR with the DOS error set (the buffer unchanged).
HFILE CreateTempFile(char* directory);
// Deletes the temporary files (swap files, a save's new text) in a
// directory (ending in '/') that editors which ended without removing them
// (killed, or the machine went down) left behind: they hold text nobody
// will read again.  Only the user's own private plain files that no running
// editor holds and that have not changed for a minute go; never a link.
void DeleteAbandonedTempFiles(const char* directory);

// Names the program makes itself (temporary files, backups) are taken
// exactly as spelled while one of these lives, never found without regard
// to case: "memo.BAK" is not "memo.bak".
struct ExactNames {
    bool was;
    ExactNames() : was(plat::SetExactNames(true)) {}
    ~ExactNames() { plat::SetExactNames(was); }
    ExactNames(const ExactNames&) = delete;
    ExactNames& operator=(const ExactNames&) = delete;
};
// FileDeleteForce and _rename of such names.
int DeleteMadeFile(const char* path);
int RenameMadeFile(const char* from, const char* to);
// Puts the new file `made` in the place of target.  With backup, the old
// target takes that name, and a file already under it moves to older (null:
// it is dropped; older, when it exists, is dropped).  Without backup the old
// target is dropped.  Nothing is dropped before the new file has the
// target's name: on failure (logged) every file is back under its own name,
// made is deleted, and the result is 0.
int PutMadeFileInPlace(const char* made, const char* target, const char* backup, const char* older);

LONG FileLength(HFILE file);
LONG FileTell(HFILE file);
char* GetDosErrorText(unsigned code, char* buffer);
int IsWindows95();
int IsWindowsNT();
char* PathToBackslash(char* path);
char* PathToSlash(char* path);

// Copies an outside path into a PATH_SIZE buffer; 0 (and the buffer left
// empty) when it does not fit.
int CopyPathBounded(char* out, const char* path);
// The same, and tells the user that the path is too long.
int AcceptOutsidePath(char* out, const char* path);

// Free bytes of the file system that holds path (64-bit); 0 when unknown.
uint64_t PathFreeBytes(const char* path);
