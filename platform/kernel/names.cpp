// File names: from the program's Shift-JIS paths to the disk's, the lookup
// without regard to case, canonical names, the current directory, the drives
// and the special directories.
//
// A program path is POSIX-shaped; '\' also separates (never as the trail byte
// of a double-byte character), and "C:" in front means the root.  Where the
// exact component is missing on disk, the directory is read and a name that
// equals it without regard to ASCII case is taken (the first in byte order
// when several do).  The canonical name carries the spelling on disk for the
// components that exist and the spelling as typed for the rest.
#include "kernel/kernelint.h"
#include "plat/clock.h"
#include "plat/kernel.h"
#include "plat/unicode.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        if (j > i) parts.push_back(path.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

// The components of an absolute path with "." and ".." folded.
std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    for (std::string& part : Split(path)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    return parts;
}

// The current directory in program form.
std::string ProgramCwd() {
    std::vector<char> buf(4096);
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE || buf.size() > (1u << 20)) return "/";
        buf.resize(buf.size() * 2);
    }
    std::string program;
    for (const std::string& part : Split(buf.data())) program += "/" + kern::DiskToProgram(part);
    return program.empty() ? "/" : program;
}

// The entry of directory `dir` (disk path) that equals `component` without
// regard to case; empty when none does.
std::string FindIgnoringCase(const std::string& dir, const std::string& component) {
    DIR* d = opendir(dir.empty() ? "/" : dir.c_str());
    if (!d) return {};
    std::string best;
    while (dirent* e = readdir(d)) {
        std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        if (!kern::SameNameIgnoringCase(kern::DiskToProgram(name), component)) continue;
        if (best.empty() || name < best) best = name;
    }
    closedir(d);
    return best;
}

bool exactNames;

}  // namespace

namespace kern {

bool ExactNames() { return exactNames; }

std::string ProgramToDisk(std::string_view component) {
    if (IsAscii(component)) return std::string(component);
    std::string utf8;
    if (plat::SjisToUtf8(component, &utf8)) return utf8;
    return std::string(component);
}

// The geta mark, in Shift-JIS and in UTF-8.
constexpr std::string_view kGeta = "\x81\xAC", kGetaUtf8 = "\xE3\x80\x93";

bool DiskName(std::string_view component, std::string* disk) {
    std::string utf8 = ProgramToDisk(component);
    if (utf8 != component && utf8.find(kGetaUtf8) != std::string::npos) return false;
    *disk = std::move(utf8);
    return true;
}

std::string DiskToProgram(std::string_view component) {
    if (IsAscii(component)) return std::string(component);
    // The Shift-JIS form, or else the bytes themselves, where that program
    // name leads back to exactly this disk name.
    std::string sjis, back;
    if (!plat::Utf8ToSjis(component, &sjis)) sjis = component;
    if (DiskName(sjis, &back) && back == component) return sjis;
    // Every character that no program name leads back to becomes 〓, and a
    // name with 〓 names no file: such a name is refused wherever it is used,
    // never taken for another file.
    std::string marked;
    for (size_t i = 0; i < component.size();) {
        size_t n = 1;
        if ((unsigned char)component[i] >= 0xC0)
            while (i + n < component.size() && ((unsigned char)component[i + n] & 0xC0) == 0x80) n++;
        std::string_view piece = component.substr(i, n);
        std::string one, again;
        bool faithful = plat::Utf8ToSjis(piece, &one) && one != kGeta && plat::SjisToUtf8(one, &again) && again == piece;
        marked += faithful ? one : std::string(kGeta);
        i += n;
    }
    if (DiskName(marked, &back)) marked.insert(0, kGeta);
    return marked;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (IsLead(x) && i + 1 < a.size()) {
            if (x != y || a[i + 1] != b[i + 1]) return false;
            i++;
            continue;
        }
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

void ToSlashes(std::string* path) {
    for (size_t i = 0; i < path->size(); i++) {
        unsigned char c = (unsigned char)(*path)[i];
        if (IsLead(c)) i++;
        else if (c == '\\') (*path)[i] = '/';
    }
}

unsigned Resolve(const char* name, Resolved* out) {
    if (!name || !*name) return Fail(DOSERR_FILE_NOT_FOUND);
    std::string path = name;
    if (path.size() >= kPathBuffer) return Fail(DOSERR_PATH_NOT_FOUND);
    ToSlashes(&path);
    if (path.size() >= 2 && path[1] == ':' && std::isalpha((unsigned char)path[0])) {
        if (std::toupper((unsigned char)path[0]) != 'C') return Fail(DOSERR_INVALID_DRIVE);
        path.erase(0, 2);
        if (path.empty()) path = ".";
    }
    if (path[0] != '/') path = ProgramCwd() + "/" + path;

    std::vector<std::string> parts = Components(path);

    std::string canonical, disk;
    bool exists = true;
    bool parentExists = true;
    unsigned missing = 0;
    struct stat st {};
    for (size_t i = 0; i < parts.size(); i++) {
        std::string component;
        if (!DiskName(parts[i], &component)) return Fail(DOSERR_INVALID_NAME);
        if (component.size() > 255) return Fail(DOSERR_PATH_NOT_FOUND);
        if (exists) {
            std::string exact = disk + "/" + component;
            bool madeName = exactNames && i + 1 == parts.size();
            if (lstat(exact.c_str(), &st) != 0 && !madeName) {
                std::string found = FindIgnoringCase(disk, parts[i]);
                if (!found.empty()) component = found;
            }
            std::string candidate = disk + "/" + component;
            if (stat(candidate.c_str(), &st) != 0) {   // a dangling link counts as missing
                exists = false;
                parentExists = i + 1 == parts.size();
                missing = errno == EACCES ? DOSERR_ACCESS_DENIED
                          : parentExists ? DOSERR_FILE_NOT_FOUND : DOSERR_PATH_NOT_FOUND;
            } else if (i + 1 < parts.size() && !S_ISDIR(st.st_mode)) {
                return Fail(DOSERR_PATH_NOT_FOUND);
            }
        }
        disk += "/" + component;
        canonical += "/" + DiskToProgram(component);
    }
    if (canonical.empty()) {
        canonical = "/";
        disk = "/";
        stat("/", &st);
    }
    if (canonical.size() >= kPathBuffer) return Fail(DOSERR_PATH_NOT_FOUND);
    out->canonical = std::move(canonical);
    out->disk = std::move(disk);
    out->exists = exists;
    out->parentExists = parentExists;
    out->missing = missing;
    out->st = st;
    if (!exists) std::memset(&out->st, 0, sizeof out->st);
    return 0;
}

unsigned AttributesOf(std::string_view name, const struct stat& st) {
    unsigned a = 0;
    if (S_ISDIR(st.st_mode)) a |= _A_SUBDIR;
    else a |= _A_ARCH;
    bool writable = st.st_uid == geteuid() ? (st.st_mode & S_IWUSR) != 0
                                            : (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (!writable) a |= _A_RDONLY;
    if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= _A_HIDDEN;
    return a;
}

void PackDosTime(time_t t, WORD* date, WORD* time) {
    tm local;
    if (!localtime_r(&t, &local) || local.tm_year < 80) {
        *date = (0 << 9) | (1 << 5) | 1;
        *time = 0;
        return;
    }
    if (local.tm_year > 207) {
        *date = (WORD)((127 << 9) | (12 << 5) | 31);
        *time = (WORD)((23 << 11) | (59 << 5) | 29);
        return;
    }
    *date = (WORD)(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    *time = (WORD)((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

time_t UnpackDosTime(WORD date, WORD time) {
    tm local {};
    local.tm_year = (date >> 9) + 80;
    local.tm_mon = ((date >> 5) & 15) - 1;
    local.tm_mday = date & 31;
    local.tm_hour = time >> 11;
    local.tm_min = (time >> 5) & 63;
    local.tm_sec = (time & 31) * 2;
    local.tm_isdst = -1;
    return mktime(&local);
}

}  // namespace kern

namespace plat {

unsigned CanonicalName(const char* name, char* out, size_t size) {
    kern::Resolved r;
    if (unsigned e = kern::Resolve(name, &r)) return e;
    if (r.canonical.size() + 1 > size) return kern::Fail(DOSERR_PATH_NOT_FOUND);
    std::memcpy(out, r.canonical.c_str(), r.canonical.size() + 1);
    return 0;
}

std::string ProgramNameOfDiskPath(const std::string& path) {
    std::string program;
    for (size_t i = 0; i <= path.size();) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        program += kern::DiskToProgram(std::string_view(path).substr(i, j - i));
        if (j < path.size()) program += '/';
        i = j + 1;
    }
    return program;
}

bool SetExactNames(bool on) {
    bool was = exactNames;
    exactNames = on;
    return was;
}

unsigned FileLinkTarget(const char* name, char* out, size_t size) {
    kern::Resolved r;
    if (unsigned e = kern::Resolve(name, &r)) return e;
    std::string disk = r.disk;
    // Each link is read and its text taken against the link's folder, as the
    // kernel does; at most 40 links, as the kernel allows.
    for (int hops = 0;; hops++) {
        struct stat link;
        if (lstat(disk.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
        if (hops == 40) return kern::Fail(DOSERR_PATH_NOT_FOUND);
        std::string folder = disk.substr(0, disk.rfind('/'));
        struct stat dir;
        if (stat(folder.empty() ? "/" : folder.c_str(), &dir) != 0) break;
        // A link in a sticky folder that others may write is followed only
        // when it is this user's or the folder owner's (fs.protected_symlinks).
        if ((dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH) && link.st_uid != geteuid() &&
            link.st_uid != dir.st_uid)
            break;
        std::vector<char> text(4096);
        ssize_t n = readlink(disk.c_str(), text.data(), text.size());
        if (n <= 0 || (size_t)n >= text.size()) return kern::Fail(DOSERR_PATH_NOT_FOUND);
        std::string to(text.data(), (size_t)n);
        disk = to[0] == '/' ? to : folder + "/" + to;
    }
    // The folder as the kernel sees it (its own links and ".." taken), when
    // it exists; then back to a program name, each component in Shift-JIS.
    size_t slash = disk.rfind('/');
    std::string folder = disk.substr(0, slash), last = disk.substr(slash + 1);
    if (char* real = realpath(folder.empty() ? "/" : folder.c_str(), nullptr)) {
        disk = std::string(real) + "/" + last;
        std::free(real);
    }
    std::string program;
    for (const std::string& part : Components(disk)) program += "/" + kern::DiskToProgram(part);
    if (program.empty()) program = "/";
    if (program.size() + 1 > size) return kern::Fail(DOSERR_PATH_NOT_FOUND);
    std::memcpy(out, program.c_str(), program.size() + 1);
    return 0;
}

bool SameFile(const char* a, const char* b) {
    kern::Resolved x, y;
    if (kern::Resolve(a, &x) || kern::Resolve(b, &y) || !x.exists || !y.exists) return false;
    return x.st.st_dev == y.st.st_dev && x.st.st_ino == y.st.st_ino;
}

// Whether the folder lists an entry spelled exactly `name`.
static bool Listed(const std::string& folder, const std::string& name) {
    DIR* d = opendir(folder.empty() ? "/" : folder.c_str());
    if (!d) return false;
    bool found = false;
    while (dirent* e = readdir(d))
        if (name == e->d_name) {
            found = true;
            break;
        }
    closedir(d);
    return found;
}

bool SameEntry(const char* a, const char* b) {
    kern::Resolved x, y;
    if (kern::Resolve(a, &x) || kern::Resolve(b, &y)) return false;
    struct stat sa, sb;
    if (lstat(x.disk.c_str(), &sa) != 0 || lstat(y.disk.c_str(), &sb) != 0) return false;
    if (sa.st_dev != sb.st_dev || sa.st_ino != sb.st_ino) return false;   // a symbolic link is its own entry
    if (sa.st_nlink < 2) return true;
    // Hard links: names that their folders list as spelled are entries of
    // their own; a name found only without regard to case is the other one.
    size_t i = x.disk.rfind('/'), j = y.disk.rfind('/');
    std::string folderA = x.disk.substr(0, i), nameA = x.disk.substr(i + 1);
    std::string folderB = y.disk.substr(0, j), nameB = y.disk.substr(j + 1);
    struct stat fa, fb;
    if (stat(folderA.empty() ? "/" : folderA.c_str(), &fa) != 0 || stat(folderB.empty() ? "/" : folderB.c_str(), &fb) != 0)
        return true;
    if (fa.st_dev == fb.st_dev && fa.st_ino == fb.st_ino && nameA == nameB) return true;
    return !(Listed(folderA, nameA) && Listed(folderB, nameB));
}

bool FileStamp(const char* name, int64_t* modifiedNs, int64_t* size) {
    kern::Resolved r;
    if (!name || kern::Resolve(name, &r) || !r.exists) return false;
    if (modifiedNs) *modifiedNs = int64_t(r.st.st_mtim.tv_sec) * 1000000000 + r.st.st_mtim.tv_nsec;
    if (size) *size = int64_t(r.st.st_size);
    return true;
}

bool NameIdentity(const char* name, FileIdentity* out) {
    kern::Resolved r;
    if (!name || kern::Resolve(name, &r) || !r.exists) return false;
    out->device = uint64_t(r.st.st_dev);
    out->inode = uint64_t(r.st.st_ino);
    out->size = int64_t(r.st.st_size);
    out->modifiedNs = int64_t(r.st.st_mtim.tv_sec) * 1000000000 + r.st.st_mtim.tv_nsec;
    return true;
}

const char* ProgramDirectory() {
    static std::string dir;
    if (dir.empty()) {
        std::vector<char> buf(4096);
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
        std::string exe = n > 0 ? std::string(buf.data(), (size_t)n) : std::string("./");
        dir = exe.substr(0, exe.rfind('/') + 1);
        if (dir.empty()) dir = "./";
    }
    return dir.c_str();
}

}  // namespace plat

static char* CopyOut(const std::string& s, char* buffer, int size) {
    if (size <= 0 || s.size() + 1 > (size_t)size) {
        kern::Fail(DOSERR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::memcpy(buffer, s.c_str(), s.size() + 1);
    return buffer;
}

char* _getcwd(char* buffer, int size) { return CopyOut(ProgramCwd(), buffer, size); }

char* _getdcwd(int drive, char* buffer, int size) {
    if (drive != 0 && drive != 3) {
        kern::Fail(DOSERR_INVALID_DRIVE);
        return nullptr;
    }
    return _getcwd(buffer, size);
}

char* _fullpath(char* buffer, LPCSTR path, int size) {
    kern::Resolved r;
    if (kern::Resolve(path, &r)) return nullptr;
    if (!buffer) {
        buffer = static_cast<char*>(std::malloc(r.canonical.size() + 1));
        if (!buffer) return nullptr;
        size = (int)r.canonical.size() + 1;
    }
    return CopyOut(r.canonical, buffer, size);
}

int _chdir(LPCSTR path) {
    kern::Resolved r;
    if (kern::Resolve(path, &r)) return -1;
    if (!r.exists || !S_ISDIR(r.st.st_mode)) {
        kern::Fail(DOSERR_PATH_NOT_FOUND);
        return -1;
    }
    if (chdir(r.disk.c_str()) != 0) {
        kern::FailErrno();
        return -1;
    }
    return 0;
}

int _getdrive() { return 3; }

int _chdrive(int drive) {
    if (drive == 3) return 0;
    kern::Fail(DOSERR_INVALID_DRIVE);
    return -1;
}

UINT GetDriveType(int drive) { return drive == 2 ? DRIVE_FIXED : 0; }

BYTE GetTempDrive(char) { return 'C'; }

UINT GetTempPath(UINT size, LPSTR buffer) {
    const char* env = std::getenv("TMPDIR");
    std::string dir = env && *env == '/' ? env : "/tmp";
    kern::Resolved r;
    std::string program = kern::Resolve(dir.c_str(), &r) == 0 ? r.canonical : dir;
    if (program.back() != '/') program += '/';
    if (program.size() + 1 > size) return 0;
    std::memcpy(buffer, program.c_str(), program.size() + 1);
    return (UINT)program.size();
}

int GetTempFileName(BYTE, LPCSTR prefix, UINT unique, LPSTR tempFile) {
    char dir[kern::kPathBuffer];
    if (!GetTempPath(sizeof dir, dir)) return 0;
    std::string pre = prefix ? std::string(prefix).substr(0, 3) : std::string();
    UINT n = unique ? unique : (UINT)(plat::ClockNow() ^ (UINT)getpid());
    for (int tries = 0; tries < 0x10000; tries++, n++) {
        n &= 0xFFFF;
        if (n == 0) continue;
        char name[32];
        std::snprintf(name, sizeof name, "~%s%04X.TMP", pre.c_str(), n);
        std::string path = std::string(dir) + name;
        if (unique) {
            std::memcpy(tempFile, path.c_str(), path.size() + 1);
            return (int)unique;
        }
        HFILE f;
        unsigned e = _dos_creatnew(path.c_str(), _A_NORMAL, &f);
        if (e == DOSERR_FILE_EXISTS) continue;
        if (e) return 0;
        _lclose(f);
        std::memcpy(tempFile, path.c_str(), path.size() + 1);
        return (int)n;
    }
    return 0;
}

// The "Windows directory" is the user's configuration directory of VJ, where
// WIN.INI lives.
UINT GetWindowsDirectory(LPSTR buffer, UINT size) {
    std::string ini = plat::WinIniPath();
    std::string dir = ini.substr(0, ini.rfind('/'));
    if (dir.empty()) dir = "/";
    if (dir.size() + 1 > size) return (UINT)dir.size() + 1;
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return (UINT)dir.size();
}

UINT GetSystemDirectory(LPSTR buffer, UINT size) { return GetWindowsDirectory(buffer, size); }
