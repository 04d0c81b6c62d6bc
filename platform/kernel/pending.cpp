// Kernel calls whose implementation is still to come: each fails plainly.
#include "win.h"
#include "plat/beep.h"
#include "plat/clock.h"
#include "plat/faults.h"
#include "plat/kernel.h"
#include "plat/unicode.h"

#include <cstdlib>
#include <cstring>

HGLOBAL GlobalAlloc(UINT, DWORD) { return 0; }
HGLOBAL GlobalReAlloc(HGLOBAL, DWORD, UINT) { return 0; }
void* GlobalLock(HGLOBAL) { return nullptr; }
BOOL GlobalUnlock(HGLOBAL) { return FALSE; }
HGLOBAL GlobalFree(HGLOBAL m) { return m; }
DWORD GlobalSize(HGLOBAL) { return 0; }
UINT GlobalFlags(HGLOBAL) { return 0; }
DWORD GlobalHandle(const void*) { return 0; }
DWORD GlobalCompact(DWORD) { return 0; }
DWORD GetFreeSpace(UINT) { return 0; }
HLOCAL LocalAlloc(UINT, UINT) { return 0; }
HLOCAL LocalReAlloc(HLOCAL, UINT, UINT) { return 0; }
void* LocalLock(HLOCAL) { return nullptr; }
BOOL LocalUnlock(HLOCAL) { return FALSE; }
HLOCAL LocalFree(HLOCAL m) { return m; }
UINT LocalSize(HLOCAL) { return 0; }
UINT LocalFlags(HLOCAL) { return 0; }
HLOCAL LocalHandle(const void*) { return 0; }
void* _fmalloc(size_t n) { return std::malloc(n ? n : 1); }
void* _fcalloc(size_t c, size_t s) { return std::calloc(c ? c : 1, s ? s : 1); }
void* _frealloc(void* p, size_t n) { return std::realloc(p, n ? n : 1); }
void _ffree(void* p) { std::free(p); }
size_t _fmsize(void*) { return 0; }
void hmemcpy(void* d, const void* s, LONG n) { if (n > 0) std::memmove(d, s, (size_t)n); }

HFILE OpenFile(LPCSTR, OFSTRUCT* of, UINT) { if (of) of->nErrCode = 2; return HFILE_ERROR; }
HFILE _lopen(LPCSTR, int) { return HFILE_ERROR; }
HFILE _lcreat(LPCSTR, int) { return HFILE_ERROR; }
UINT _lread(HFILE, void*, UINT) { return (UINT)HFILE_ERROR; }
UINT _lwrite(HFILE, const void*, UINT) { return (UINT)HFILE_ERROR; }
LONG _hread(HFILE, void*, LONG) { return -1; }
LONG _hwrite(HFILE, const void*, LONG) { return -1; }
LONG _llseek(HFILE, LONG, int) { return -1; }
HFILE _lclose(HFILE) { return HFILE_ERROR; }
int _chsize(HFILE, LONG) { return -1; }
int _rename(LPCSTR, LPCSTR) { return -1; }
int _unlink(LPCSTR) { return -1; }
int _mkdir(LPCSTR) { return -1; }
int _rmdir(LPCSTR) { return -1; }
int _chdir(LPCSTR) { return -1; }
int _access(LPCSTR, int) { return -1; }
int _getdrive() { return 3; }
int _chdrive(int d) { return d == 3 ? 0 : -1; }
char* _getcwd(char*, int) { return nullptr; }
char* _getdcwd(int, char*, int) { return nullptr; }
char* _fullpath(char*, LPCSTR, int) { return nullptr; }
unsigned _dos_getfileattr(LPCSTR, unsigned*) { return 2; }
unsigned _dos_setfileattr(LPCSTR, unsigned) { return 2; }
unsigned _dos_findfirst(LPCSTR, unsigned, find_t*) { return 2; }
unsigned _dos_findnext(find_t*) { return 18; }
void _dos_findclose(find_t*) {}
unsigned _dos_getftime(HFILE, unsigned*, unsigned*) { return 6; }
unsigned _dos_setftime(HFILE, unsigned, unsigned) { return 6; }
void _dos_getdate(_dosdate_t* d) { std::memset(d, 0, sizeof *d); }
void _dos_gettime(_dostime_t* t) { std::memset(t, 0, sizeof *t); }
unsigned _dos_getdiskfree(unsigned, diskfree_t* s) { std::memset(s, 0, sizeof *s); return 15; }
BOOL GetDiskFreeSpace64(LPCSTR, uint64_t*, uint64_t*) { return FALSE; }
UINT GetDriveType(int d) { return d == 2 ? DRIVE_FIXED : 0; }
BYTE GetTempDrive(char) { return 'C'; }
UINT GetTempPath(UINT, LPSTR) { return 0; }
int GetTempFileName(BYTE, LPCSTR, UINT, LPSTR) { return 0; }
UINT GetWindowsDirectory(LPSTR, UINT) { return 0; }
UINT GetSystemDirectory(LPSTR, UINT) { return 0; }
static UINT dosError;
UINT GetDosError() { return dosError; }
void SetDosError(UINT c) { dosError = c; }
LPCSTR GetDosErrorString(UINT) { return "error"; }
UINT SetErrorMode(UINT) { return 0; }
UINT SetHandleCount(UINT c) { return c; }
HINSTANCE LoadLibrary(LPCSTR) { return 2; }
BOOL FreeLibrary(HINSTANCE) { return FALSE; }
FARPROC GetProcAddress(HINSTANCE, LPCSTR) { return nullptr; }
int GetModuleFileName(HINSTANCE, LPSTR, int) { return 0; }
HMODULE GetModuleHandle(LPCSTR) { return 0; }
int GetModuleUsage(HINSTANCE) { return 0; }
FARPROC MakeProcInstance(FARPROC p, HINSTANCE) { return p; }
void FreeProcInstance(FARPROC) {}
HTASK GetCurrentTask() { return 1; }
UINT WinExec(LPCSTR, UINT) { return 2; }
DWORD GetTickCount() { return 0; }
DWORD GetCurrentTime() { return 0; }
DWORD timeGetTime() { return 0; }
int GetProfileInt(LPCSTR, LPCSTR, int d) { return d; }
int GetProfileString(LPCSTR, LPCSTR, LPCSTR, LPSTR b, int n) { if (b && n > 0) *b = 0; return 0; }
BOOL WriteProfileString(LPCSTR, LPCSTR, LPCSTR) { return FALSE; }
UINT GetPrivateProfileInt(LPCSTR, LPCSTR, int d, LPCSTR) { return (UINT)d; }
int GetPrivateProfileString(LPCSTR, LPCSTR, LPCSTR, LPSTR b, int n, LPCSTR) { if (b && n > 0) *b = 0; return 0; }
BOOL WritePrivateProfileString(LPCSTR, LPCSTR, LPCSTR, LPCSTR) { return FALSE; }
LPSTR lstrcpy(LPSTR d, LPCSTR s) { return std::strcpy(d, s); }
LPSTR lstrcpyn(LPSTR d, LPCSTR s, int n) { if (n > 0) { std::strncpy(d, s, (size_t)n - 1); d[n - 1] = 0; } return d; }
LPSTR lstrcat(LPSTR d, LPCSTR s) { return std::strcat(d, s); }
int lstrlen(LPCSTR s) { return s ? (int)std::strlen(s) : 0; }
int lstrcmp(LPCSTR a, LPCSTR b) { return std::strcmp(a, b); }
int lstrcmpi(LPCSTR a, LPCSTR b) { return strcasecmp(a, b); }
BOOL IsDBCSLeadByte(BYTE c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
DWORD GetVersion() { return 0x06140A03; }
DWORD GetWinFlags() { return WF_PMODE | WF_CPU486 | WF_ENHANCED | WF_80x87 | WF_PAGING; }
void OutputDebugString(LPCSTR) {}
void MessageBeep(UINT) {}
void FatalExit(int c) { std::_Exit(c); }
void FatalAppExit(UINT, LPCSTR) { std::_Exit(255); }
BOOL NotifyRegister(HTASK, LPFNNOTIFYCALLBACK, WORD) { return FALSE; }
BOOL NotifyUnRegister(HTASK) { return FALSE; }
BOOL TaskFirst(TASKENTRY*) { return FALSE; }
BOOL TaskNext(TASKENTRY*) { return FALSE; }
HTASK TaskFindHandle(TASKENTRY*, HTASK) { return 0; }
BOOL GlobalFirst(GLOBALENTRY*, WORD) { return FALSE; }
BOOL GlobalNext(GLOBALENTRY*, WORD) { return FALSE; }
BOOL SystemHeapInfo(SYSHEAPINFO*) { return FALSE; }

namespace plat {
void SetClockSource(ClockSource) {}
uint32_t ClockNow() { return 0; }
void InjectFileFault(const FileFault&) {}
void SetDiskFreeOverride(uint64_t) {}
void ClearFileFaults() {}
void SetBeepHandler(BeepHandler) {}
unsigned BeepCount() { return 0; }
void SetWinIniPath(const char*) {}
const char* WinIniPath() { return ""; }
const char* ProgramDirectory() { return "./"; }
HINSTANCE ProgramInstance() { return 1; }
int PollTaskExits() { return 0; }
unsigned CanonicalName(const char*, char* out, size_t size) { if (out && size) *out = 0; return 3; }
}  // namespace plat
