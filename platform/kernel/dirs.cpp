// Directories and whole files: the directory search, attributes, rename,
// delete, directories themselves, access tests and free space.
//
// A search reads the directory once, at _dos_findfirst, and hands out its
// entries in byte order of their names, "." and ".." first (except in '/').
// Up to 32 searches are kept; the oldest is dropped for a 33rd, and a dropped
// or finished search answers error 18.
#include "kernel/kernelint.h"
#include "plat/kernel.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <ctime>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

struct FoundEntry {
    std::string name;   // program form
    unsigned attrib;
    WORD date, time;
    DWORD size;
};

struct Search {
    std::vector<FoundEntry> entries;
    size_t next;
    unsigned attributes;
    uint16_t generation;
    uint32_t lastUse;
    bool used;
};

constexpr size_t kSearches = 32;
std::array<Search, kSearches> searches;
uint16_t generations;
uint32_t uses;

char Fold(char c) { return c >= 'A' && c <= 'Z' ? (char)(c + 32) : c; }

// DOS wildcard match on program names: '*' any run, '?' one character (a
// double-byte character counts as one), ASCII letters without case (with
// case while names are taken exactly).
bool Match(const char* m, const char* n) {
    for (;;) {
        if (!*m) return !*n;
        if (*m == '*') {
            while (*m == '*') m++;
            if (!*m) return true;
            for (const char* t = n;; ) {
                if (Match(m, t)) return true;
                if (!*t) return false;
                t += IsLead((unsigned char)*t) && t[1] ? 2 : 1;
            }
        }
        if (!*n) return false;
        int len = IsLead((unsigned char)*n) && n[1] ? 2 : 1;
        if (*m == '?') {
            m++;
            n += len;
            continue;
        }
        if (len == 2) {
            if (m[0] != n[0] || m[1] != n[1]) return false;
            m += 2;
            n += 2;
            continue;
        }
        if (kern::ExactNames() ? *m != *n : Fold(*m) != Fold(*n)) return false;
        m++;
        n++;
    }
}

// "*.*" takes every name; a mask ending in ".*" also takes the name without
// any extension ("memo.*" finds "memo").
bool MatchMask(const std::string& mask, const std::string& name) {
    if (mask == "*.*") return true;
    if (Match(mask.c_str(), name.c_str())) return true;
    if (mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0 && name.find('.') == std::string::npos)
        return Match(mask.substr(0, mask.size() - 2).c_str(), name.c_str());
    return false;
}

// DOS takes normal files always; hidden, system and directory entries only
// when asked for.  Read-only and archive never exclude.
bool Wanted(unsigned attrib, unsigned asked) {
    return (attrib & (_A_HIDDEN | _A_SYSTEM | _A_SUBDIR) & ~asked) == 0;
}

void Fill(find_t* found, const FoundEntry& e) {
    found->attrib = (char)e.attrib;
    found->wr_time = e.time;
    found->wr_date = e.date;
    found->size = e.size;
    std::memcpy(found->name, e.name.c_str(), e.name.size() + 1);
}

Search* SearchOf(const find_t* found) {
    if (found->reserved[0] != 'V' || found->reserved[1] != 'J') return nullptr;
    size_t slot = (unsigned char)found->reserved[2];
    uint16_t gen;
    std::memcpy(&gen, found->reserved + 3, 2);
    if (slot >= kSearches || !searches[slot].used || searches[slot].generation != gen) return nullptr;
    return &searches[slot];
}

unsigned NextOf(Search* s, find_t* found) {
    s->lastUse = ++uses;
    while (s->next < s->entries.size()) {
        const FoundEntry& e = s->entries[s->next++];
        if (!Wanted(e.attrib, s->attributes)) continue;
        Fill(found, e);
        return 0;
    }
    *s = Search{};
    std::memset(found->reserved, 0, sizeof found->reserved);
    return kern::Fail(DOSERR_NO_MORE_FILES);
}

FoundEntry MakeEntry(const std::string& programName, const std::string& diskPath, const struct stat& st) {
    FoundEntry e;
    e.name = programName;
    e.attrib = kern::AttributesOf(programName, st);
    kern::PackDosTime(st.st_mtime, &e.date, &e.time);
    e.size = S_ISDIR(st.st_mode) ? 0 : st.st_size > 0xFFFFFFFF ? 0xFFFFFFFF : (DWORD)st.st_size;
    (void)diskPath;
    return e;
}

// Resolves a name that must exist; 0 or the DOS error.
unsigned ResolveExisting(const char* path, kern::Resolved* r) {
    if (unsigned e = kern::Resolve(path, r)) return e;
    if (!r->exists) return kern::Fail(r->missing);
    return 0;
}

// The last component of a program path.
std::string LastName(const std::string& canonical) { return canonical.substr(canonical.rfind('/') + 1); }

// Whether the name's last component is a symbolic link: an entry of its
// own, which Linux gives no mode, naming a file that may be anyone's.
bool IsSymbolicLink(const kern::Resolved& r) {
    struct stat st;
    return lstat(r.disk.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

unsigned _dos_findfirst(LPCSTR pattern, unsigned attributes, find_t* found) {
    std::memset(found->reserved, 0, sizeof found->reserved);
    if (!pattern) return kern::Fail(DOSERR_FILE_NOT_FOUND);
    std::string p = pattern;
    kern::ToSlashes(&p);
    size_t slash = p.rfind('/');
    std::string dir, mask;
    if (slash == std::string::npos) {
        if (p.size() >= 2 && p[1] == ':') {
            dir = p.substr(0, 2);
            mask = p.substr(2);
        } else {
            dir = ".";
            mask = p;
        }
    } else {
        dir = slash == 0 ? "/" : p.substr(0, slash);
        mask = p.substr(slash + 1);
    }
    if (mask.empty()) return kern::Fail(DOSERR_FILE_NOT_FOUND);
    if (attributes == _A_VOLID) return kern::Fail(DOSERR_NO_MORE_FILES);   // no volume labels here
    kern::Resolved r;
    if (unsigned e = kern::Resolve(dir.c_str(), &r)) return e;
    if (!r.exists || !S_ISDIR(r.st.st_mode)) return kern::Fail(DOSERR_PATH_NOT_FOUND);

    DIR* d = opendir(r.disk.c_str());
    if (!d) return kern::FailErrno();
    std::vector<std::pair<std::string, std::string>> names;   // disk, program
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        names.emplace_back(name, kern::DiskToProgram(name));
    }
    closedir(d);
    std::sort(names.begin(), names.end());

    Search s{};
    std::string base = r.disk == "/" ? std::string() : r.disk;
    if (r.disk != "/") {
        for (const char* dot : {".", ".."}) {
            struct stat st;
            std::string path = base + "/" + dot;
            if (MatchMask(mask, dot) && stat(path.c_str(), &st) == 0) s.entries.push_back(MakeEntry(dot, path, st));
        }
    }
    for (const auto& [disk, program] : names) {
        if (!MatchMask(mask, program) || program.size() > 255) continue;
        struct stat st;
        std::string path = base + "/" + disk;
        if (stat(path.c_str(), &st) != 0) continue;   // vanished, or a dangling link
        s.entries.push_back(MakeEntry(program, path, st));
    }
    bool wild = mask.find_first_of("*?") != std::string::npos;
    s.attributes = attributes;
    s.used = true;
    s.generation = ++generations;

    size_t slot = 0;
    for (size_t i = 0; i < kSearches; i++) {
        if (!searches[i].used) {
            slot = i;
            break;
        }
        if (searches[i].lastUse < searches[slot].lastUse) slot = i;
    }
    searches[slot] = std::move(s);
    found->reserved[0] = 'V';
    found->reserved[1] = 'J';
    found->reserved[2] = (char)slot;
    std::memcpy(found->reserved + 3, &searches[slot].generation, 2);
    if (NextOf(&searches[slot], found) != 0)
        return kern::Fail(wild ? DOSERR_NO_MORE_FILES : DOSERR_FILE_NOT_FOUND);
    return 0;
}

unsigned _dos_findnext(find_t* found) {
    Search* s = SearchOf(found);
    if (!s) return kern::Fail(DOSERR_NO_MORE_FILES);
    return NextOf(s, found);
}

void _dos_findclose(find_t* found) {
    if (Search* s = SearchOf(found)) *s = Search{};
    std::memset(found->reserved, 0, sizeof found->reserved);
}

unsigned _dos_getfileattr(LPCSTR path, unsigned* attributes) {
    kern::Resolved r;
    if (unsigned e = ResolveExisting(path, &r)) return e;
    *attributes = kern::AttributesOf(LastName(r.canonical), r.st);
    return 0;
}

// Linux holds read-only (as the write permission); hidden belongs to the
// name, and archive and system have no place.  Asking for hidden makes the
// file private to its owner: what the program hides (the swap file with the
// user's text) must not be readable by other users of a shared directory.
// A symbolic link is never changed through: its target may be anyone's
// file, put under the name by anyone (access denied where a change is due).
unsigned _dos_setfileattr(LPCSTR path, unsigned attributes) {
    kern::Resolved r;
    if (unsigned e = ResolveExisting(path, &r)) return e;
    mode_t mode = r.st.st_mode & 07777;
    mode_t wanted = mode;
    if (attributes & _A_RDONLY) wanted &= ~(mode_t)(S_IWUSR | S_IWGRP | S_IWOTH);
    else if (kern::AttributesOf(LastName(r.canonical), r.st) & _A_RDONLY) wanted |= S_IWUSR;
    if (attributes & _A_HIDDEN) wanted &= ~(mode_t)(S_IRWXG | S_IRWXO);
    if (wanted == mode) return 0;
    if (IsSymbolicLink(r)) return kern::Fail(DOSERR_ACCESS_DENIED);
    if (chmod(r.disk.c_str(), wanted) != 0) return kern::FailErrno();
    return 0;
}

int _rename(LPCSTR oldName, LPCSTR newName) {
    kern::Resolved from, to;
    if (ResolveExisting(oldName, &from)) return -1;
    if (kern::Resolve(newName, &to)) return -1;
    unsigned code;
    if (kern::FaultFires(plat::FaultOp::Rename, from.canonical, &code)) {
        kern::Fail(code);
        return -1;
    }
    if (!to.parentExists && !to.exists) {
        kern::Fail(DOSERR_PATH_NOT_FOUND);
        return -1;
    }
    // The target keeps the spelling as typed: only its directory is looked up.
    std::string typed = newName;
    kern::ToSlashes(&typed);
    std::string last = kern::ProgramToDisk(typed.substr(typed.rfind('/') + 1));
    if (typed.size() >= 2 && typed[1] == ':' && typed.find('/') == std::string::npos) last = kern::ProgramToDisk(typed.substr(2));
    std::string target = to.disk.substr(0, to.disk.rfind('/') + 1) + last;
    if (to.exists) {
        // DOS never replaces a file by renaming; only a change of case of
        // the same file is a rename onto an existing name.
        bool same = to.st.st_dev == from.st.st_dev && to.st.st_ino == from.st.st_ino;
        if (!same) {
            kern::Fail(DOSERR_ACCESS_DENIED);
            return -1;
        }
    }
    if (kern::IsOpenElsewhere(from.disk)) {
        kern::Fail(DOSERR_SHARING_VIOLATION);
        return -1;
    }
    if (rename(from.disk.c_str(), target.c_str()) != 0) {
        kern::FailErrno();
        return -1;
    }
    return 0;
}

int _unlink(LPCSTR path) {
    kern::Resolved r;
    if (ResolveExisting(path, &r)) return -1;
    unsigned code;
    if (kern::FaultFires(plat::FaultOp::Delete, r.canonical, &code)) {
        kern::Fail(code);
        return -1;
    }
    // As DOS: no directories, no read-only files, no file that is open.  A
    // symbolic link is removed itself, whatever it names.
    bool link = IsSymbolicLink(r);
    if (!link && (S_ISDIR(r.st.st_mode) || (kern::AttributesOf(LastName(r.canonical), r.st) & _A_RDONLY))) {
        kern::Fail(DOSERR_ACCESS_DENIED);
        return -1;
    }
    if (!link && kern::IsOpenElsewhere(r.disk)) {
        kern::Fail(DOSERR_SHARING_VIOLATION);
        return -1;
    }
    if (unlink(r.disk.c_str()) != 0) {
        kern::FailErrno();
        return -1;
    }
    return 0;
}

int _mkdir(LPCSTR path) {
    kern::Resolved r;
    if (kern::Resolve(path, &r)) return -1;
    if (r.exists) {
        kern::Fail(DOSERR_ACCESS_DENIED);
        return -1;
    }
    if (!r.parentExists) {
        kern::Fail(DOSERR_PATH_NOT_FOUND);
        return -1;
    }
    if (mkdir(r.disk.c_str(), 0777) != 0) {
        kern::FailErrno();
        return -1;
    }
    return 0;
}

int _rmdir(LPCSTR path) {
    kern::Resolved r;
    if (ResolveExisting(path, &r)) return -1;
    if (!S_ISDIR(r.st.st_mode)) {
        kern::Fail(DOSERR_PATH_NOT_FOUND);
        return -1;
    }
    char cwd[kern::kPathBuffer];
    if (_getcwd(cwd, sizeof cwd) && r.canonical == cwd) {
        kern::Fail(DOSERR_CURRENT_DIRECTORY);
        return -1;
    }
    if (rmdir(r.disk.c_str()) != 0) {
        kern::FailErrno();
        return -1;
    }
    return 0;
}

int _access(LPCSTR path, int mode) {
    kern::Resolved r;
    if (ResolveExisting(path, &r)) return -1;
    if ((mode & 2) && (kern::AttributesOf(LastName(r.canonical), r.st) & _A_RDONLY)) {
        kern::Fail(DOSERR_ACCESS_DENIED);
        return -1;
    }
    if ((mode & 4) && access(r.disk.c_str(), R_OK) != 0) {
        kern::Fail(DOSERR_ACCESS_DENIED);
        return -1;
    }
    return 0;
}

BOOL GetDiskFreeSpace64(LPCSTR path, uint64_t* freeBytes, uint64_t* totalBytes) {
    kern::Resolved r;
    if (kern::Resolve(path && *path ? path : ".", &r)) return FALSE;
    // The nearest directory that exists holds the file system asked about.
    std::string disk = r.disk;
    struct statvfs vfs;
    while (statvfs(disk.c_str(), &vfs) != 0) {
        if (disk == "/" || disk.empty()) {
            kern::FailErrno();
            return FALSE;
        }
        size_t slash = disk.rfind('/');
        disk = slash == 0 ? "/" : disk.substr(0, slash);
    }
    uint64_t avail = (uint64_t)vfs.f_bavail * vfs.f_frsize;
    uint64_t total = (uint64_t)vfs.f_blocks * vfs.f_frsize;
    kern::DiskFreeOverride(&avail);
    if (freeBytes) *freeBytes = avail;
    if (totalBytes) *totalBytes = total < avail ? avail : total;
    return TRUE;
}

unsigned _dos_getdiskfree(unsigned drive, diskfree_t* space) {
    std::memset(space, 0, sizeof *space);
    if (drive != 0 && drive != 3) return kern::Fail(DOSERR_INVALID_DRIVE);
    uint64_t avail, total;
    if (!GetDiskFreeSpace64(nullptr, &avail, &total)) return GetDosError();
    // 32 KB clusters, at most 65,535 of them: the product stays below 2 GB.
    constexpr uint64_t kCluster = 32768;
    space->bytes_per_sector = 512;
    space->sectors_per_cluster = kCluster / 512;
    space->avail_clusters = (unsigned)std::min<uint64_t>(avail / kCluster, 0xFFFF);
    space->total_clusters = (unsigned)std::min<uint64_t>(total / kCluster, 0xFFFF);
    return 0;
}

namespace plat {

bool IsAbandonedFile(const char* name) {
    kern::Resolved r;
    if (kern::Resolve(name, &r) || !r.exists) return false;
    struct stat st;
    if (lstat(r.disk.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) return false;
    if (st.st_mode & (S_IRWXG | S_IRWXO)) return false;
    // A file being made (created, not yet reopened) is young: a minute is
    // far beyond any step of making one.
    if (std::time(nullptr) - st.st_mtime < 60) return false;
    return !kern::IsOpenElsewhere(r.disk);
}

}  // namespace plat
