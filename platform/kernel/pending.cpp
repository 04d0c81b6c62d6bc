// Kernel calls whose implementation is still to come: each fails plainly.
#include "win.h"
#include "plat/beep.h"
#include "plat/clock.h"
#include "plat/faults.h"
#include "plat/kernel.h"
#include "plat/unicode.h"

#include <cstdlib>
#include <cstring>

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
int GetProfileInt(LPCSTR, LPCSTR, int d) { return d; }
int GetProfileString(LPCSTR, LPCSTR, LPCSTR, LPSTR b, int n) { if (b && n > 0) *b = 0; return 0; }
BOOL WriteProfileString(LPCSTR, LPCSTR, LPCSTR) { return FALSE; }
UINT GetPrivateProfileInt(LPCSTR, LPCSTR, int d, LPCSTR) { return (UINT)d; }
int GetPrivateProfileString(LPCSTR, LPCSTR, LPCSTR, LPSTR b, int n, LPCSTR) { if (b && n > 0) *b = 0; return 0; }
BOOL WritePrivateProfileString(LPCSTR, LPCSTR, LPCSTR, LPCSTR) { return FALSE; }
BOOL NotifyRegister(HTASK, LPFNNOTIFYCALLBACK, WORD) { return FALSE; }
BOOL NotifyUnRegister(HTASK) { return FALSE; }
BOOL TaskFirst(TASKENTRY*) { return FALSE; }
BOOL TaskNext(TASKENTRY*) { return FALSE; }
HTASK TaskFindHandle(TASKENTRY*, HTASK) { return 0; }

namespace plat {
void InjectFileFault(const FileFault&) {}
void SetDiskFreeOverride(uint64_t) {}
void ClearFileFaults() {}
void SetWinIniPath(const char*) {}
const char* WinIniPath() { return ""; }
const char* ProgramDirectory() { return "./"; }
HINSTANCE ProgramInstance() { return 1; }
int PollTaskExits() { return 0; }
unsigned CanonicalName(const char*, char* out, size_t size) { if (out && size) *out = 0; return 3; }
}  // namespace plat
