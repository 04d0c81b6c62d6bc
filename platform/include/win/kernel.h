// Kernel services of the platform: memory blocks, files and disk, modules,
// tasks, time, profile strings, version and system information.
//
// Files: paths are POSIX paths ("/home/user/memo.txt"); '\' is accepted as a
// separator, and a drive-qualified name ("C:/tmp/a.txt") means the root.  A
// name that does not exist exactly is found without regard to case, one
// component at a time.  Every failing call leaves its DOS error code for
// GetDosError(); a path longer than the 256-byte path buffer is refused with
// error 3 (path not found), never cut.
#pragma once

#include "win/types.h"

#include <cstdint>

// ---------------------------------------------------------------- memory

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GMEM_LOWER GMEM_NOT_BANKED
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
// GlobalFlags: the lock count in the low byte, these above it.
#define GMEM_DISCARDED 0x4000
#define GMEM_LOCKCOUNT 0x00FF

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_NOCOMPACT 0x0010
#define LMEM_NODISCARD 0x0020
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
#define LMEM_DISCARDABLE 0x0F00
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define NONZEROLHND LMEM_MOVEABLE
#define NONZEROLPTR LMEM_FIXED
#define LMEM_DISCARDED 0x4000
#define LMEM_LOCKCOUNT 0x00FF

// A global block's size is a DWORD; a block is never moved while locked.
// GlobalLock returns a native pointer; GlobalHandle maps it back.
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags);
void* GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
HGLOBAL GlobalFree(HGLOBAL mem);           // 0 on success, the handle on failure
DWORD GlobalSize(HGLOBAL mem);
UINT GlobalFlags(HGLOBAL mem);
DWORD GlobalHandle(const void* p);         // handle in the low word, 0 when unknown
DWORD GlobalCompact(DWORD minFree);        // largest free block that could be had
DWORD GetFreeSpace(UINT flags);            // free memory of the machine, bytes

// Local blocks share the implementation of global ones (one address space).
HLOCAL LocalAlloc(UINT flags, UINT bytes);
HLOCAL LocalReAlloc(HLOCAL mem, UINT bytes, UINT flags);
void* LocalLock(HLOCAL mem);
BOOL LocalUnlock(HLOCAL mem);
HLOCAL LocalFree(HLOCAL mem);
UINT LocalSize(HLOCAL mem);
UINT LocalFlags(HLOCAL mem);
HLOCAL LocalHandle(const void* p);

// The far heap: small and medium blocks by pointer.  _fcalloc zero-fills.
void* _fmalloc(size_t bytes);
void* _fcalloc(size_t count, size_t size);
void* _frealloc(void* p, size_t bytes);
void _ffree(void* p);
size_t _fmsize(void* p);

// Copies that may cross 64 KB boundaries (all copies may, here).
void hmemcpy(void* dst, const void* src, LONG bytes);

// ---------------------------------------------------------------- files

#define OFS_MAXPATHNAME 256

// OpenFile's record.  szPathName holds the full path of the file opened (or
// parsed), in the spelling found on disk.
struct OFSTRUCT {
    BYTE cBytes;          // size of the record
    BYTE fFixedDisk;      // nonzero: the file is on a fixed disk
    WORD nErrCode;        // DOS error code of a failure, 0 on success
    BYTE reserved[4];     // date and time of the file (OF_VERIFY)
    char szPathName[OFS_MAXPATHNAME];
};
typedef OFSTRUCT* LPOFSTRUCT;

#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000

// _lopen's modes are the OF_ access and share flags.
#define READ OF_READ
#define WRITE OF_WRITE
#define READ_WRITE OF_READWRITE

// Seek origins of _llseek.
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

// OpenFile: a handle (OF_PARSE: 0; OF_EXIST and OF_DELETE: 1, no file left
// open), or HFILE_ERROR with of->nErrCode set.
HFILE OpenFile(LPCSTR name, OFSTRUCT* of, UINT style);
HFILE _lopen(LPCSTR path, int mode);
HFILE _lcreat(LPCSTR path, int attribute);        // created or truncated, read/write
UINT _lread(HFILE file, void* buffer, UINT bytes);          // (UINT)HFILE_ERROR on failure
UINT _lwrite(HFILE file, const void* buffer, UINT bytes);   // 0 bytes: truncate here
LONG _hread(HFILE file, void* buffer, LONG bytes);
LONG _hwrite(HFILE file, const void* buffer, LONG bytes);
LONG _llseek(HFILE file, LONG offset, int origin);          // -1 on failure
HFILE _lclose(HFILE file);                                  // 0, or HFILE_ERROR
int _chsize(HFILE file, LONG size);                         // 0, or -1
int _commit(HFILE file);                                    // data flushed to disk: 0, or -1

// The C run-time's file calls, with the same name rules; 0 on success, -1 on
// failure (the DOS error code through GetDosError).  As DOS: _rename never
// replaces an existing file (5), except for a change of case of the same
// file; _unlink refuses read-only files (5) and _rename and _unlink refuse a
// file that one of our handles holds open (32).  A name that is a symbolic
// link is removed itself by _unlink, whatever it names.
int _rename(LPCSTR oldName, LPCSTR newName);
int _unlink(LPCSTR path);
int _mkdir(LPCSTR path);
int _rmdir(LPCSTR path);
int _chdir(LPCSTR path);
int _access(LPCSTR path, int mode);        // mode 0 exists, 2 writable, 4 readable
int _getdrive();                           // 1 = A:; always 3 (C:)
int _chdrive(int drive);                   // 0 for C:, -1 for any other drive
char* _getcwd(char* buffer, int size);     // null when the buffer is too small
char* _getdcwd(int drive, char* buffer, int size);
char* _fullpath(char* buffer, LPCSTR path, int size);

// File attributes.  Read-only comes from the write permission; hidden is a
// name beginning with '.'; system and volume are never set; archive is kept
// for regular files.
#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_VOLID 0x08
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20

// Results are 0 or a DOS error code.  The attributes of a symbolic link are
// those of its target; _dos_setfileattr never changes them through the link
// (5 where a change is due).
unsigned _dos_getfileattr(LPCSTR path, unsigned* attributes);
unsigned _dos_setfileattr(LPCSTR path, unsigned attributes);
// Creates a new file, read/write with exclusive sharing, and only when no
// file or link has the name (then 80); a link is never followed.  Hidden
// makes the file private to its owner.
unsigned _dos_creatnew(LPCSTR path, unsigned attributes, HFILE* handle);

// A directory search.  name holds the entry's name as on disk; size is
// clamped to 0xFFFFFFFF.  The search state lives in reserved; a search that
// runs to its end (error 18) releases it, _dos_findclose releases it earlier.
struct find_t {
    char reserved[21];
    char attrib;
    WORD wr_time;
    WORD wr_date;
    DWORD size;
    char name[256];
};

// pattern: a directory part and a last component with '*' and '?' ("*.*"
// matches every name, also one without a dot; "name.*" also "name"), ASCII
// letters without case.  Normal files always match; hidden, system and
// directory entries only when asked for; "." and ".." come first, as
// directories, in every directory but '/'.  Other entries come in byte order
// of their names.  No match: 18 for a wildcard pattern, 2 for a plain name;
// 3 when the directory is missing.
unsigned _dos_findfirst(LPCSTR pattern, unsigned attributes, find_t* found);
unsigned _dos_findnext(find_t* found);
void _dos_findclose(find_t* found);

// Packed DOS date and time: date = (year - 1980) << 9 | month << 5 | day,
// time = hour << 11 | minute << 5 | seconds / 2.
unsigned _dos_getftime(HFILE file, unsigned* date, unsigned* time);
unsigned _dos_setftime(HFILE file, unsigned date, unsigned time);

struct _dosdate_t {
    BYTE day;
    BYTE month;
    WORD year;
    BYTE dayofweek;   // 0 = Sunday
};
struct _dostime_t {
    BYTE hour;
    BYTE minute;
    BYTE second;
    BYTE hsecond;
};
void _dos_getdate(_dosdate_t* date);
void _dos_gettime(_dostime_t* time);

// Free space.  The 16-bit era figures are scaled so that
// avail_clusters * sectors_per_cluster * bytes_per_sector never exceeds
// 0x7FFFFFFF (a 32-bit product never wraps or turns negative); the real
// figures come from GetDiskFreeSpace64.  drive: 0 current, 1 A:, 3 C:.
struct diskfree_t {
    unsigned total_clusters;
    unsigned avail_clusters;
    unsigned sectors_per_cluster;
    unsigned bytes_per_sector;
};
unsigned _dos_getdiskfree(unsigned drive, diskfree_t* space);
// The free and total bytes of the file system holding path (null: the
// current directory); FALSE with the DOS error when it cannot be read.
BOOL GetDiskFreeSpace64(LPCSTR path, uint64_t* freeBytes, uint64_t* totalBytes);

#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
UINT GetDriveType(int drive);              // 0 = A:; C: is the fixed drive, others 0

// The temporary drive is C:; the temporary directory is $TMPDIR (or /tmp),
// returned with a trailing '/'.
#define TF_FORCEDRIVE 0x80
BYTE GetTempDrive(char driveLetter);
UINT GetTempPath(UINT size, LPSTR buffer);  // length, 0 when the buffer is too small
int GetTempFileName(BYTE driveLetter, LPCSTR prefix, UINT unique, LPSTR tempFile);

UINT GetWindowsDirectory(LPSTR buffer, UINT size);
UINT GetSystemDirectory(LPSTR buffer, UINT size);

// DOS error codes that the layer reports.
#define DOSERR_NONE 0
#define DOSERR_INVALID_FUNCTION 1
#define DOSERR_FILE_NOT_FOUND 2
#define DOSERR_PATH_NOT_FOUND 3
#define DOSERR_TOO_MANY_OPEN_FILES 4
#define DOSERR_ACCESS_DENIED 5
#define DOSERR_INVALID_HANDLE 6
#define DOSERR_NOT_ENOUGH_MEMORY 8
#define DOSERR_INVALID_DRIVE 15
#define DOSERR_CURRENT_DIRECTORY 16
#define DOSERR_NOT_SAME_DEVICE 17
#define DOSERR_NO_MORE_FILES 18
#define DOSERR_WRITE_PROTECT 19
#define DOSERR_NOT_READY 21
#define DOSERR_WRITE_FAULT 29
#define DOSERR_READ_FAULT 30
#define DOSERR_GEN_FAILURE 31
#define DOSERR_SHARING_VIOLATION 32
#define DOSERR_LOCK_VIOLATION 33
#define DOSERR_HANDLE_DISK_FULL 39
#define DOSERR_FILE_EXISTS 80
#define DOSERR_CANNOT_MAKE 82
#define DOSERR_INVALID_PARAMETER 87
#define DOSERR_INVALID_NAME 123
#define DOSERR_DISK_FULL 112
#define DOSERR_BUFFER_OVERFLOW 111
#define DOSERR_NEGATIVE_SEEK 131
#define DOSERR_DIR_NOT_EMPTY 145
#define DOSERR_FILENAME_TOO_LONG 206

UINT GetDosError();                        // the DOS error of the last failed call
void SetDosError(UINT code);
LPCSTR GetDosErrorString(UINT code);       // a short English text of the code

// Error mode and handle count: accepted and remembered; there are no
// critical-error boxes to suppress on Linux.
#define SEM_FAILCRITICALERRORS 0x0001
#define SEM_NOGPFAULTERRORBOX 0x0002
#define SEM_NOOPENFILEERRORBOX 0x8000
UINT SetErrorMode(UINT mode);
UINT SetHandleCount(UINT count);

// ---------------------------------------------------------------- modules

// LoadLibrary("NAME.DLL") loads libname.so from the program's directory (or
// from the directory the name gives); a library is loaded once and counted.
// A result below 32 is an error: 2 file not found, 11 not a library.  The
// last FreeLibrary calls the library's WEP(1) when it exports one.
// GetProcAddress with MAKEINTRESOURCE(n) finds the exported name ORDINAL_<n>.
HINSTANCE LoadLibrary(LPCSTR name);
BOOL FreeLibrary(HINSTANCE module);
FARPROC GetProcAddress(HINSTANCE module, LPCSTR name);   // by name, or MAKEINTRESOURCE ordinal
int GetModuleFileName(HINSTANCE module, LPSTR buffer, int size);   // 0 for the program
HMODULE GetModuleHandle(LPCSTR name);      // null name: the program
int GetModuleUsage(HINSTANCE module);
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
void FreeProcInstance(FARPROC proc);

// ---------------------------------------------------------------- tasks

HTASK GetCurrentTask();
// Starts a program: the command line is split into words at blanks (double
// quotes group), the first word is the program (found on PATH unless it has
// a directory; "NAME.EXE" is also tried as "name"); nothing is given to a
// shell, except the DOS shell's form "COMMAND.COM /c line", whose line goes
// to /bin/sh.  Arguments that are DOS-style absolute paths ("\dir\f",
// "C:\dir") get '/' back.  Result above 31 is the new task's instance; 2 the
// program was not found, 11 not a program, 8 out of memory.  Its end is
// reported through TOOLHELP (win/toolhelp.h, plat::PollTaskExits).
UINT WinExec(LPCSTR commandLine, UINT show);

// The environment block of the process: "NAME=value" entries in Shift-JIS,
// each ended by a NUL, the block by a second NUL.  Entries that do not
// convert are left out.  The block stays valid until the next call.
LPSTR GetDOSEnvironment();

// ---------------------------------------------------------------- time

DWORD GetTickCount();                      // ms since the clock started
DWORD GetCurrentTime();

// ---------------------------------------------------------------- profiles

int GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue);
int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file);
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                            int size, LPCSTR file);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// ---------------------------------------------------------------- strings

LPSTR lstrcpy(LPSTR dst, LPCSTR src);
LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int size);     // at most size - 1 bytes and a NUL
LPSTR lstrcat(LPSTR dst, LPCSTR src);
int lstrlen(LPCSTR s);
int lstrcmp(LPCSTR a, LPCSTR b);
int lstrcmpi(LPCSTR a, LPCSTR b);                    // ASCII letters without case
BOOL IsDBCSLeadByte(BYTE c);                         // CP932 lead bytes

// ---------------------------------------------------------------- system

DWORD GetVersion();      // low word: Windows 3.10 (3 in the low byte); high word: DOS 6.20
#define WF_PMODE 0x0001
#define WF_CPU286 0x0002
#define WF_CPU386 0x0004
#define WF_CPU486 0x0008
#define WF_STANDARD 0x0010
#define WF_WIN286 0x0010
#define WF_ENHANCED 0x0020
#define WF_WIN386 0x0020
#define WF_CPU086 0x0040
#define WF_CPU186 0x0080
#define WF_LARGEFRAME 0x0100
#define WF_SMALLFRAME 0x0200
#define WF_80x87 0x0400
#define WF_PAGING 0x0800
#define WF_WINNT 0x4000
DWORD GetWinFlags();

void OutputDebugString(LPCSTR text);       // to standard error, when VJ_DEBUG_OUTPUT is set
void MessageBeep(UINT type);               // handed to the beep handler (plat/beep.h)
void FatalExit(int code);
void FatalAppExit(UINT action, LPCSTR message);
