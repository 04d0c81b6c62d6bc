// Open files: OpenFile and the _l calls, sharing between opens, and the test
// faults of the file layer.
//
// A file handle is a slot of this table plus 5 (0-4 were DOS's standard
// handles); it is not a Linux descriptor.  Sharing is kept with open file
// description locks on four bytes far beyond any data: every open holds a
// shared lock on the byte of each access it has (read, write) and of each
// access it denies; a new open is refused with error 32 when another open
// denies an access it asks for or holds an access it would deny.  The locks
// are advisory and seen by all our processes; other programs do not see them.
#include "kernel/kernelint.h"
#include "plat/faults.h"
#include "plat/kernel.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kFirstHandle = 5;
constexpr int kMaxFiles = 255;
constexpr off_t kShareBase = (off_t)0x7FFFFFFF00000000LL;
enum ShareByte { kHasRead, kHasWrite, kDenyRead, kDenyWrite };

struct OpenEntry {
    int fd;
    std::string path;   // canonical program path
    bool used;
};

std::array<OpenEntry, kMaxFiles> files;

struct ArmedFault {
    plat::FileFault fault;
    int skip;   // matching calls to let pass before it fires
};
std::vector<ArmedFault> faults;
bool freeOverridden;
uint64_t freeOverride;

OpenEntry* Entry(HFILE h) {
    int i = h - kFirstHandle;
    if (i < 0 || i >= kMaxFiles || !files[(size_t)i].used) return nullptr;
    return &files[(size_t)i];
}

bool ByteLockedByOthers(int fd, ShareByte b) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kShareBase + b;
    fl.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

void LockByte(int fd, ShareByte b) {
    struct flock fl {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kShareBase + b;
    fl.l_len = 1;
    fcntl(fd, F_OFD_SETLK, &fl);   // fails only on a write-only descriptor: no lock then
}

// Checks the sharing rules for a new open on fd and takes its locks; false
// when another open conflicts.  flock serialises the check among our opens.
bool TakeShare(int fd, UINT style) {
    int access = style & 3;
    int share = style & 0x70;
    bool wantRead = access != OF_WRITE;
    bool wantWrite = access != OF_READ;
    bool denyRead = share == OF_SHARE_EXCLUSIVE || share == OF_SHARE_DENY_READ;
    bool denyWrite = share == OF_SHARE_EXCLUSIVE || share == OF_SHARE_DENY_WRITE;
    flock(fd, LOCK_EX);
    bool conflict = (wantRead && ByteLockedByOthers(fd, kDenyRead)) ||
                    (wantWrite && ByteLockedByOthers(fd, kDenyWrite)) ||
                    (denyRead && ByteLockedByOthers(fd, kHasRead)) ||
                    (denyWrite && ByteLockedByOthers(fd, kHasWrite));
    if (!conflict) {
        if (wantRead) LockByte(fd, kHasRead);
        if (wantWrite) LockByte(fd, kHasWrite);
        if (denyRead) LockByte(fd, kDenyRead);
        if (denyWrite) LockByte(fd, kDenyWrite);
    }
    flock(fd, LOCK_UN);
    return !conflict;
}

HFILE AddEntry(int fd, const std::string& path) {
    for (int i = 0; i < kMaxFiles; i++) {
        if (!files[(size_t)i].used) {
            files[(size_t)i] = OpenEntry{fd, path, true};
            return i + kFirstHandle;
        }
    }
    close(fd);
    kern::Fail(DOSERR_TOO_MANY_OPEN_FILES);
    return HFILE_ERROR;
}

// Opens (creating and truncating with `create`) the resolved file with the
// access and share of style.  HFILE_ERROR with the DOS error set on failure.
HFILE OpenResolved(const kern::Resolved& r, UINT style, bool create) {
    unsigned code;
    if (kern::FaultFires(plat::FaultOp::Open, r.canonical, &code)) {
        kern::Fail(code);
        return HFILE_ERROR;
    }
    if (!r.exists && !(create && r.parentExists)) {
        kern::Fail(r.missing);
        return HFILE_ERROR;
    }
    if (r.exists && S_ISDIR(r.st.st_mode)) {
        kern::Fail(DOSERR_ACCESS_DENIED);
        return HFILE_ERROR;
    }
    int access = style & 3;
    if (access == 3) {
        kern::Fail(DOSERR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    // A write-only open is made read-write where it may be, so that the
    // share locks (which need a readable descriptor) can be held.  A name
    // that nothing held is created only while that is so, never through a
    // link that appeared under it since; a link that was there to nowhere
    // makes the file it names; only a file that was there already is emptied.
    struct stat entry;
    bool fresh = create && !r.exists;
    bool vacant = fresh && lstat(r.disk.c_str(), &entry) != 0;
    // The open itself never waits: a FIFO without a writer (or a reader)
    // would hold the program inside open() until one comes.
    int flags = O_CLOEXEC | O_NONBLOCK | (vacant ? O_CREAT | O_EXCL | O_NOFOLLOW : fresh ? O_CREAT : 0);
    int fd;
    if (access == OF_READ) {
        fd = open(r.disk.c_str(), flags | O_RDONLY, 0666);
    } else {
        fd = open(r.disk.c_str(), flags | O_RDWR, 0666);
        if (fd < 0 && errno == EACCES && access == OF_WRITE) fd = open(r.disk.c_str(), flags | O_WRONLY, 0666);
    }
    if (fd < 0) {
        kern::FailErrno();
        return HFILE_ERROR;
    }
    // Files and devices read and write as they always did; a FIFO or a
    // socket stays non-blocking, so that no read or write on it waits.
    struct stat opened;
    if (fstat(fd, &opened) == 0 && !S_ISFIFO(opened.st_mode) && !S_ISSOCK(opened.st_mode))
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!TakeShare(fd, style)) {
        close(fd);
        kern::Fail(DOSERR_SHARING_VIOLATION);
        return HFILE_ERROR;
    }
    if (create && !fresh && ftruncate(fd, 0) != 0) {
        kern::FailErrno();
        close(fd);
        return HFILE_ERROR;
    }
    std::string path = r.canonical;
    return AddEntry(fd, path);
}

// A bare name missing from the current directory is looked for, as the
// original OpenFile did, in the Windows directory, the system directory, the
// program's directory and the directories of PATH; r becomes the first found.
void SearchBareName(const char* name, kern::Resolved* r) {
    std::vector<std::string> dirs;
    char dir[kern::kPathBuffer];
    if (GetWindowsDirectory(dir, sizeof dir) < sizeof dir) dirs.push_back(dir);
    if (GetSystemDirectory(dir, sizeof dir) < sizeof dir) dirs.push_back(dir);
    dirs.push_back(plat::ProgramDirectory());
    if (const char* path = std::getenv("PATH")) {
        std::string all = path;
        for (size_t i = 0; i <= all.size();) {
            size_t j = all.find(':', i);
            if (j == std::string::npos) j = all.size();
            if (j > i && all[i] == '/') dirs.push_back(all.substr(i, j - i));
            i = j + 1;
        }
    }
    for (const std::string& d : dirs) {
        kern::Resolved found;
        std::string candidate = d + (d.back() == '/' ? "" : "/") + name;
        if (candidate.size() < kern::kPathBuffer && kern::Resolve(candidate.c_str(), &found) == 0 && found.exists &&
            !S_ISDIR(found.st.st_mode)) {
            *r = found;
            return;
        }
    }
}

}  // namespace

namespace kern {

bool FaultFires(plat::FaultOp op, const std::string& path, unsigned* code) {
    for (size_t i = 0; i < faults.size(); i++) {
        ArmedFault& a = faults[i];
        if (a.fault.op != op) continue;
        if (!a.fault.path.empty() && a.fault.path != path) continue;
        if (a.skip > 0) {
            a.skip--;
            continue;
        }
        *code = a.fault.dosError;
        if (--a.fault.count <= 0) faults.erase(faults.begin() + (long)i);
        return true;
    }
    return false;
}

bool DiskFreeOverride(uint64_t* bytes) {
    if (freeOverridden) *bytes = freeOverride;
    return freeOverridden;
}

bool IsOpenElsewhere(const std::string& disk) {
    int fd = open(disk.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    bool open = ByteLockedByOthers(fd, kHasRead) || ByteLockedByOthers(fd, kHasWrite);
    close(fd);
    return open;
}

}  // namespace kern

namespace plat {

void InjectFileFault(const FileFault& fault) {
    ArmedFault a{fault, fault.nth > 1 ? fault.nth - 1 : 0};
    if (!fault.path.empty()) {
        char canonical[kern::kPathBuffer];
        if (CanonicalName(fault.path.c_str(), canonical, sizeof canonical) == 0) a.fault.path = canonical;
    }
    if (a.fault.count < 1) a.fault.count = 1;
    faults.push_back(a);
}

void SetDiskFreeOverride(uint64_t freeBytes) {
    freeOverridden = true;
    freeOverride = freeBytes;
}

void ClearFileFaults() {
    faults.clear();
    freeOverridden = false;
}

int PendingFileFaults() { return (int)faults.size(); }

bool HandleIdentity(HFILE file, FileIdentity* out) {
    OpenEntry* e = Entry(file);
    struct stat st;
    if (!e || fstat(e->fd, &st) != 0) return false;
    out->device = uint64_t(st.st_dev);
    out->inode = uint64_t(st.st_ino);
    out->size = int64_t(st.st_size);
    out->modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

bool IsDiskFile(HFILE file) {
    OpenEntry* e = Entry(file);
    struct stat st;
    return e && fstat(e->fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace plat

HFILE OpenFile(LPCSTR name, OFSTRUCT* of, UINT style) {
    OFSTRUCT local;
    if (!of) of = &local;
    const char* given = name;
    std::string reopen;
    if (style & OF_REOPEN) {
        reopen.assign(of->szPathName, strnlen(of->szPathName, sizeof of->szPathName));
        given = reopen.c_str();
    }
    of->cBytes = (BYTE)sizeof(OFSTRUCT);
    of->fFixedDisk = 1;
    of->nErrCode = 0;
    kern::Resolved r;
    if (unsigned e = kern::Resolve(given, &r)) {
        of->nErrCode = (WORD)e;
        return HFILE_ERROR;
    }
    if (!r.exists && !(style & (OF_PARSE | OF_CREATE)) && given && !std::strpbrk(given, "/\\:")) SearchBareName(given, &r);
    std::memcpy(of->szPathName, r.canonical.c_str(), r.canonical.size() + 1);
    WORD date = 0, time = 0;
    if (r.exists) kern::PackDosTime(r.st.st_mtime, &date, &time);
    std::memcpy(of->reserved, &date, 2);
    std::memcpy(of->reserved + 2, &time, 2);
    if (style & OF_PARSE) return 0;

    if (style & OF_DELETE) {
        if (_unlink(r.canonical.c_str()) != 0) {
            of->nErrCode = (WORD)GetDosError();
            return HFILE_ERROR;
        }
        return 1;
    }
    if ((style & OF_EXIST) && !(style & OF_CREATE)) {
        if (!r.exists || S_ISDIR(r.st.st_mode)) {
            of->nErrCode = (WORD)kern::Fail(r.exists ? DOSERR_FILE_NOT_FOUND : r.missing);
            return HFILE_ERROR;
        }
        return 1;
    }
    HFILE h = OpenResolved(r, style, (style & OF_CREATE) != 0);
    if (h == HFILE_ERROR) {
        of->nErrCode = (WORD)GetDosError();
        return HFILE_ERROR;
    }
    if (style & OF_EXIST) {
        _lclose(h);
        return 1;
    }
    return h;
}

HFILE _lopen(LPCSTR path, int mode) {
    kern::Resolved r;
    if (kern::Resolve(path, &r)) return HFILE_ERROR;
    return OpenResolved(r, (UINT)mode & 0x73, false);
}

HFILE _lcreat(LPCSTR path, int attribute) {
    kern::Resolved r;
    if (kern::Resolve(path, &r)) return HFILE_ERROR;
    HFILE h = OpenResolved(r, OF_READWRITE, true);
    if (h != HFILE_ERROR && (attribute & (_A_RDONLY | _A_HIDDEN))) _dos_setfileattr(r.canonical.c_str(), (unsigned)attribute);
    return h;
}

// A new file: created only when nothing (no file, no link) has the name,
// never through a link, so that nothing another user planted under a name
// the program chose is opened or truncated.  Hidden makes it private to its
// owner from its first moment.  Nobody else can have it open yet: it is held
// with exclusive sharing until its creator closes it.
unsigned _dos_creatnew(LPCSTR path, unsigned attributes, HFILE* handle) {
    *handle = HFILE_ERROR;
    kern::Resolved r;
    if (unsigned e = kern::Resolve(path, &r)) return e;
    unsigned code;
    if (kern::FaultFires(plat::FaultOp::Open, r.canonical, &code)) return kern::Fail(code);
    if (r.exists) return kern::Fail(DOSERR_FILE_EXISTS);
    if (!r.parentExists) return kern::Fail(r.missing);
    mode_t mode = (attributes & _A_HIDDEN) ? 0600 : 0666;
    if (attributes & _A_RDONLY) mode &= ~(mode_t)0222;
    int fd = kern::CreateNewFile(r.disk, mode);
    if (fd < 0) return errno == EEXIST ? kern::Fail(DOSERR_FILE_EXISTS) : kern::FailErrno();
    TakeShare(fd, OF_READWRITE | OF_SHARE_EXCLUSIVE);
    HFILE h = AddEntry(fd, r.canonical);
    if (h == HFILE_ERROR) {
        unlink(r.disk.c_str());
        return GetDosError();
    }
    *handle = h;
    return 0;
}

unsigned plat::CreateOwnFile(const char* path, HFILE* handle) {
    *handle = HFILE_ERROR;
    unsigned e = _dos_creatnew(path, _A_HIDDEN, handle);
    if (e != DOSERR_FILE_EXISTS) return e;
    kern::Resolved r;
    if (unsigned bad = kern::Resolve(path, &r)) return bad;
    // O_NONBLOCK: a FIFO under the name must not hold the open.
    int fd = open(r.disk.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1) {
        fcntl(fd, F_SETFL, 0);
        if (!TakeShare(fd, OF_READWRITE)) {
            close(fd);
            return kern::Fail(DOSERR_SHARING_VIOLATION);
        }
        if (ftruncate(fd, 0) != 0) {
            unsigned code = kern::FailErrno();
            close(fd);
            return code;
        }
        *handle = AddEntry(fd, r.canonical);
        return *handle == HFILE_ERROR ? GetDosError() : 0;
    }
    if (fd >= 0) close(fd);
    if (unlink(r.disk.c_str()) != 0) return kern::FailErrno();
    return _dos_creatnew(path, _A_HIDDEN, handle);
}

int kern::DescriptorOf(HFILE file) {
    OpenEntry* e = Entry(file);
    return e ? e->fd : -1;
}

int kern::CreateNewFile(const std::string& disk, mode_t mode) {
    return open(disk.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

bool kern::TakeMode(int fd, const Resolved* model) {
    mode_t mode;
    if (model && model->exists) {
        mode = model->st.st_mode & 0777;
        // Where this user may not give it the group, it keeps its own.
        if (fchown(fd, (uid_t)-1, model->st.st_gid) != 0) {}
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    return fchmod(fd, mode) == 0;
}

unsigned plat::TakeFileMode(HFILE file, const char* model) {
    OpenEntry* e = Entry(file);
    if (!e) return kern::Fail(DOSERR_INVALID_HANDLE);
    kern::Resolved r;
    bool found = model && kern::Resolve(model, &r) == 0;
    if (!kern::TakeMode(e->fd, found ? &r : nullptr)) return kern::FailErrno();
    return 0;
}

// The open file of a handle for a call that passes an injected fault of
// its kind; null (with the DOS error set) for a bad handle or argument.
static OpenEntry* EntryFor(HFILE file, bool argumentsValid, plat::FaultOp op) {
    OpenEntry* e = Entry(file);
    if (!e || !argumentsValid) {
        kern::Fail(DOSERR_INVALID_HANDLE);
        return nullptr;
    }
    unsigned code;
    if (kern::FaultFires(op, e->path, &code)) {
        kern::Fail(code);
        return nullptr;
    }
    return e;
}

LONG _hread(HFILE file, void* buffer, LONG bytes) {
    OpenEntry* e = EntryFor(file, bytes >= 0, plat::FaultOp::Read);
    if (!e) return -1;
    LONG done = 0;
    while (done < bytes) {
        ssize_t n = read(e->fd, static_cast<char*>(buffer) + done, (size_t)(bytes - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            kern::FailErrno();
            return -1;
        }
        if (n == 0) break;
        done += (LONG)n;
    }
    return done;
}

LONG _hwrite(HFILE file, const void* buffer, LONG bytes) {
    OpenEntry* e = EntryFor(file, bytes >= 0, plat::FaultOp::Write);
    if (!e) return -1;
    if (bytes == 0) {
        // A write of nothing sets the file's end at the current position.
        off_t at = lseek(e->fd, 0, SEEK_CUR);
        if (at < 0 || ftruncate(e->fd, at) != 0) {
            kern::FailErrno();
            return -1;
        }
        return 0;
    }
    LONG done = 0;
    while (done < bytes) {
        ssize_t n = write(e->fd, static_cast<const char*>(buffer) + done, (size_t)(bytes - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            kern::FailErrno();
            return done ? done : -1;   // a short count tells the caller the disk is full
        }
        done += (LONG)n;
    }
    return done;
}

UINT _lread(HFILE file, void* buffer, UINT bytes) {
    if (bytes > (UINT)LONG_MAX) bytes = (UINT)LONG_MAX;
    LONG n = _hread(file, buffer, (LONG)bytes);
    return n < 0 ? (UINT)HFILE_ERROR : (UINT)n;
}

UINT _lwrite(HFILE file, const void* buffer, UINT bytes) {
    if (bytes > (UINT)LONG_MAX) bytes = (UINT)LONG_MAX;
    LONG n = _hwrite(file, buffer, (LONG)bytes);
    return n < 0 ? (UINT)HFILE_ERROR : (UINT)n;
}

LONG _llseek(HFILE file, LONG offset, int origin) {
    OpenEntry* e = Entry(file);
    if (!e || origin < 0 || origin > 2) {
        kern::Fail(e ? DOSERR_INVALID_FUNCTION : DOSERR_INVALID_HANDLE);
        return -1;
    }
    unsigned code;
    if (kern::FaultFires(plat::FaultOp::Seek, e->path, &code)) {
        kern::Fail(code);
        return -1;
    }
    off_t cur = lseek(e->fd, 0, SEEK_CUR);
    off_t base = origin == 0 ? 0 : origin == 1 ? cur : lseek(e->fd, 0, SEEK_END);
    off_t target = base + offset;
    if (target < 0) {
        lseek(e->fd, cur, SEEK_SET);
        kern::Fail(DOSERR_NEGATIVE_SEEK);
        return -1;
    }
    if (target > (off_t)LONG_MAX) {   // beyond what a 32-bit position can say
        lseek(e->fd, cur, SEEK_SET);
        kern::Fail(DOSERR_INVALID_FUNCTION);
        return -1;
    }
    if (lseek(e->fd, target, SEEK_SET) < 0) {
        kern::FailErrno();
        return -1;
    }
    return (LONG)target;
}

namespace plat {

int64_t SeekFile(HFILE file, int64_t offset) {
    OpenEntry* e = Entry(file);
    if (!e) {
        kern::Fail(DOSERR_INVALID_HANDLE);
        return -1;
    }
    unsigned code;
    if (kern::FaultFires(plat::FaultOp::Seek, e->path, &code)) {
        kern::Fail(code);
        return -1;
    }
    if (offset < 0) {
        kern::Fail(DOSERR_NEGATIVE_SEEK);
        return -1;
    }
    off_t at = lseek(e->fd, off_t(offset), SEEK_SET);
    if (at < 0) {
        kern::FailErrno();
        return -1;
    }
    return int64_t(at);
}

}  // namespace plat

HFILE _lclose(HFILE file) {
    OpenEntry* e = Entry(file);
    if (!e) {
        kern::Fail(DOSERR_INVALID_HANDLE);
        return HFILE_ERROR;
    }
    unsigned code;
    bool fault = kern::FaultFires(plat::FaultOp::Close, e->path, &code);
    int rc = close(e->fd);
    int err = errno;
    *e = OpenEntry{};
    if (fault) {
        kern::Fail(code);
        return HFILE_ERROR;
    }
    if (rc != 0) {
        kern::Fail(kern::DosErrorFromErrno(err));
        return HFILE_ERROR;
    }
    return 0;
}

int _chsize(HFILE file, LONG size) {
    OpenEntry* e = EntryFor(file, size >= 0, plat::FaultOp::Write);
    if (!e) return -1;
    if (ftruncate(e->fd, size) != 0) {
        kern::FailErrno();
        return -1;
    }
    return 0;
}

int _commit(HFILE file) {
    OpenEntry* e = EntryFor(file, true, plat::FaultOp::Write);
    if (!e) return -1;
    if (fsync(e->fd) != 0) {
        kern::FailErrno();
        return -1;
    }
    return 0;
}

unsigned _dos_getftime(HFILE file, unsigned* date, unsigned* time) {
    OpenEntry* e = Entry(file);
    if (!e) return kern::Fail(DOSERR_INVALID_HANDLE);
    struct stat st;
    if (fstat(e->fd, &st) != 0) return kern::FailErrno();
    WORD d, t;
    kern::PackDosTime(st.st_mtime, &d, &t);
    *date = d;
    *time = t;
    return 0;
}

unsigned _dos_setftime(HFILE file, unsigned date, unsigned time) {
    OpenEntry* e = Entry(file);
    if (!e) return kern::Fail(DOSERR_INVALID_HANDLE);
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = kern::UnpackDosTime((WORD)date, (WORD)time);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    if (futimens(e->fd, times) != 0) return kern::FailErrno();
    return 0;
}
