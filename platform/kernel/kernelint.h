// What the kernel's modules share inside the layer: name resolution, the
// DOS error of the last failure, and the armed test faults.
#pragma once

#include "win.h"
#include "plat/faults.h"

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace kern {

constexpr size_t kPathBuffer = 256;   // the system's path buffers, NUL included

// A program path (Shift-JIS) resolved against the disk.
struct Resolved {
    std::string canonical;   // absolute program path, '/' separators, spelling on disk
    std::string disk;        // the same on disk (UTF-8 where the name converts)
    bool exists;             // the whole path exists
    bool parentExists;       // every component but the last exists, as a directory
    unsigned missing;        // when it does not exist: 2 the file, 3 a directory, 5 no permission to look
    struct stat st;          // of the file, when it exists
};

// Resolves name: '\' separators, a leading "C:", relative names against the
// current directory, "." and "..", then each component without regard to
// case where the exact one is missing.  0, or a DOS error code: 3 when the
// result does not fit the path buffer or a directory part is a file, 15 for a
// drive other than C:, 2 for an empty name, 123 for a component with 〓.
unsigned Resolve(const char* name, Resolved* out);

// Text between the program's Shift-JIS and the disk's UTF-8; text that is
// not Shift-JIS is taken byte for byte.
std::string ProgramToDisk(std::string_view component);
// The disk name a program name stands for; false for a name with 〓, which
// stands for a character that has no program form.
bool DiskName(std::string_view component, std::string* disk);
// The program name of a disk name: one that DiskName takes back to exactly
// this name, or else the name with 〓 for each character that has none.
std::string DiskToProgram(std::string_view component);

// Compares two program names as the original file system did: ASCII letters
// without case, double-byte characters exactly.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// Whether names are taken exactly (plat::SetExactNames).
bool ExactNames();

// Replaces every '\' that starts a character by '/' (trail bytes kept).
void ToSlashes(std::string* path);

// Sets the last DOS error and returns it.
unsigned Fail(unsigned code);
unsigned DosErrorFromErrno(int error);
unsigned FailErrno();

// Whether an armed fault fires for this call of op on path (canonical);
// sets *code to the error the call must report.
bool FaultFires(plat::FaultOp op, const std::string& path, unsigned* code);
// The free-space figure set by a test, or false when none is set.
bool DiskFreeOverride(uint64_t* bytes);

// Attributes (_A_*) of a file with the given name (its last component) and status.
unsigned AttributesOf(std::string_view name, const struct stat& st);

// Packs a time as the DOS date and time words (local time), clamped to
// 1980-01-01 .. 2107-12-31.
void PackDosTime(time_t t, WORD* date, WORD* time);
time_t UnpackDosTime(WORD date, WORD time);

// Creates the disk file `disk` for reading and writing only when nothing (no
// file, no link) has the name, never through a link: the descriptor, or -1
// with errno set (EEXIST when the name is taken).
int CreateNewFile(const std::string& disk, mode_t mode);
// Gives a descriptor the permission bits of the existing file `model` (and
// its group where this user may set it), or, with none, those a new file gets.
bool TakeMode(int fd, const Resolved* model);

// The descriptor of an open file handle, or -1.
int DescriptorOf(HFILE file);

// Whether some handle of any of our processes has the file open.
bool IsOpenElsewhere(const std::string& disk);

// The address of `symbol` in `library`, a library of the layer's own in the
// directory of the layer's (libvjx11.so, libvjprint.so), opened on the first
// call: nullptr, with dlerror's one line on stderr, when the library cannot
// be opened or lacks the symbol.
void* LayerLibrarySymbol(const char* library, const char* symbol);

// What the entry `symbol` of such a library returns, or nullptr when it is
// not there.  Callers keep the result, so that the library is opened once.
template <class T>
T* FromLayerLibrary(const char* library, const char* symbol) {
    auto entry = reinterpret_cast<T* (*)()>(LayerLibrarySymbol(library, symbol));
    return entry ? entry() : nullptr;
}

}  // namespace kern
