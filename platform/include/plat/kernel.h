// Settings of the kernel services that the program, the backends and tests
// reach outside the original calls.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// The WIN.INI that GetProfileString and WriteProfileString use.  Default:
// $VJ_WININI, else $XDG_CONFIG_HOME/vj/win.ini, else ~/.config/vj/win.ini.
// An empty path restores the default.
void SetWinIniPath(const char* path);
const char* WinIniPath();

// The directory of the running program, with a trailing '/'.
const char* ProgramDirectory();

// The instance handle of the program itself (GetModuleHandle(nullptr)).
HINSTANCE ProgramInstance();

// Delivers the NFY_EXITTASK notifications of started programs that have
// ended; the message loop calls it.  Returns the number delivered.
int PollTaskExits();

// True while a started program has not been seen to end: the message loop
// then waits in short steps so that the end is noticed.
bool TasksRunning();

// Parses a name the way OpenFile's OF_PARSE does (absolute, '/' separators,
// "." and ".." folded, the spelling on disk for the parts that exist).
// 0, or a DOS error code (3 for a path that does not fit in size bytes).
unsigned CanonicalName(const char* name, char* out, size_t size);

// The program's name for a path spelled as on disk (UTF-8), as it comes from
// the command line or another program: each component one that the file
// routines take back to exactly that name, or with 〓 for each character that
// has none (such a name is refused wherever it is used, never taken for
// another file).
std::string ProgramNameOfDiskPath(const std::string& path);

// Names the program makes itself (temporary files, backups) are taken as
// spelled: while this is on, the last component of a name is never looked
// up without regard to case, and _dos_findfirst matches it exactly.  The
// look-up without regard to case is for names a person typed.  Returns the
// previous setting.
bool SetExactNames(bool on);

// A file the program writes again and again under a name of its own (an
// output log), opened for writing: made new as _dos_creatnew makes a hidden
// file (private, never through a link), or, when the name holds a plain
// file of this user's with no other name, that file emptied.  Anything else
// under the name (a link, another user's file, another name of a file) is
// removed first and never followed or written; when it cannot be removed
// the call fails.  0 and *handle, or a DOS error code.
unsigned CreateOwnFile(const char* path, HFILE* handle);

// Gives an open file the permission bits of the file `model` names (through
// any symbolic link) and its group where this user may set it; when no such
// file exists, the permissions a new file gets.  0, or a DOS error code.
unsigned TakeFileMode(HFILE file, const char* model);

// The file a name stands for: when its last component is a symbolic link,
// the name the chain of links ends at (that file need not exist yet);
// otherwise the name itself, canonical.  A link that this user's kernel
// would not follow (another user's link in a shared sticky folder) is not
// followed either.  0, or a DOS error code (3 when the name does not fit in
// size bytes, or the chain is too long).
unsigned FileLinkTarget(const char* name, char* out, size_t size);

// Whether two names stand for the same existing file (the same device and
// inode, links followed).
bool SameFile(const char* a, const char* b);
// Whether two names are one entry of a folder, so that renaming or removing
// one does it to the other (a folder that ignores case takes "memo.BAK" for
// "memo.bak").  A symbolic link to a file, or another hard link of it, is an
// entry of its own: false.  False also when either is missing.
bool SameEntry(const char* a, const char* b);

// Whether an open file handle is a file on disk, not a device, a FIFO or a
// socket.
bool IsDiskFile(HFILE file);

// The full modification time (nanoseconds since 1970) and the size of the
// file a name stands for, links followed.  False when there is none.
bool FileStamp(const char* name, int64_t* modifiedNs, int64_t* size);

// Which file an open handle reads and how it stands: its device and inode,
// its size and full modification time (nanoseconds since 1970).  False
// when the handle is not open.
struct FileIdentity {
    uint64_t device, inode;
    int64_t size, modifiedNs;
};
bool HandleIdentity(HFILE file, FileIdentity* out);
// The same of the file a name stands for, links followed.  False when
// there is none.
bool NameIdentity(const char* name, FileIdentity* out);

// Moves an open file's position to offset bytes from its start, beyond
// what _llseek's 32-bit position can say (an armed seek fault fires here
// as there).  The new position, or -1 with the DOS error left.
int64_t SeekFile(HFILE file, int64_t offset);

// Whether a file was left behind by a process that has ended: a plain file
// (not a link) of this user, private to them, that no process of ours holds
// open and that has not changed for a minute.
bool IsAbandonedFile(const char* name);

// The program ends on SIGTERM, SIGHUP and SIGINT as it ended with Windows:
// the message loop sends WM_ENDSESSION (wParam TRUE) to every top-level
// window, then the program ends as killed by that signal.  Called once by
// the program's entry.
void EndSessionOnSignals();
// The signal that asked for the end and that the loop has not yet taken, or
// 0; taking it starts the end.
int TakeEndSignal();
// Whether an end by a signal has been taken and is under way.
bool EndSignalTaken();
// A descriptor that a wait for input watches: readable once an end signal
// has come (-1 before EndSessionOnSignals).
int EndSignalWaitFd();
// Ends the program as the signal does.
[[noreturn]] void EndBySignal(int sig);

// Watches the main thread's stack: a fault in the guard zone below it is an
// overflow, and onOverflow is called (on a stack of its own) with the
// address of the failing code; it is not expected to return.  Other faults
// go to the handler that was there before.  Installed once per process;
// false when it cannot be (or under the address sanitizer, which reports
// overflows itself).
bool WatchStackOverflow(void (*onOverflow)(uintptr_t codeAddress));

// Calls a function found by GetProcAddress with a signature given at run
// time: count arguments (at most kForeignMaxArguments) of the kinds below,
// in order, by the platform's C calling convention; the answer is read as
// resultKind (0: none) into *result.  False when the call cannot be made.
enum ForeignKind : uint8_t { FOREIGN_NONE = 0, FOREIGN_I16 = 2, FOREIGN_I32 = 4, FOREIGN_POINTER = 8 };
constexpr int kForeignMaxArguments = 16;
bool ForeignCall(FARPROC function, const uint8_t* kinds, const intptr_t* values, int count, uint8_t resultKind,
                 int64_t* result);

// The words of a command line as WinExec splits it: blanks separate,
// double quotes group and are dropped.
std::vector<std::string> CommandLineWords(const std::string& line);

// Whether a command line is the DOS shell's form "COMMAND.COM /c line"
// (also COMMAND or CMD.EXE, with any directory, in any case); *rest is the
// line after "/c", without its leading blanks.
bool DosShellLine(const std::string& line, std::string* rest);

// A program to start as WinExec starts one, but from its words as they
// stand: no word is split or loses quotes.
struct ProgramStart {
    std::vector<std::string> words;   // the program (found as WinExec finds it) and its arguments
    bool shell;                       // words[0] is a line for the system's shell instead
    // "NAME=value" entries added to the program's environment (a value in
    // Shift-JIS reaches it in UTF-8 where it converts).
    std::vector<std::string> environment;
    HFILE output;                     // an open file for its standard output and error, or HFILE_ERROR
};
// The same results as WinExec.
UINT StartProgram(const ProgramStart& start);

}  // namespace plat
