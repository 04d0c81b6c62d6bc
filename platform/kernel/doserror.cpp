// The DOS error code of the last failed call, its mapping from errno and a
// short text for each code the layer reports.
#include "kernel/kernelint.h"

#include <cerrno>

namespace {

// One code is shared by the whole process, not kept per thread. A failing call hands its code to
// Fail, directly or through FailErrno when the cause is in errno, and can return the result in the
// same statement. GetDosError reads the code back without clearing it. Success does not reset it
// here either, so it is meaningful only after a call has reported failure.
UINT lastError;

}  // namespace

namespace kern {

unsigned Fail(unsigned code) {
    lastError = code;
    return code;
}

// Several errno values share one DOS code, so the original cause cannot be recovered from the
// result.
unsigned DosErrorFromErrno(int error) {
    switch (error) {
    case 0: return DOSERR_NONE;
    // ENOENT also arises when a directory along the path is missing, which this mapping cannot
    // tell from a missing file.
    case ENOENT: return DOSERR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP: return DOSERR_PATH_NOT_FOUND;
    case ENAMETOOLONG: return DOSERR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return DOSERR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR:
    // An existing name counts as access denied here; _dos_creatnew therefore tests for EEXIST
    // itself before falling back to FailErrno, to report DOSERR_FILE_EXISTS.
    case EEXIST:
    case ENOTEMPTY: return DOSERR_ACCESS_DENIED;
    case EBADF: return DOSERR_INVALID_HANDLE;
    case ENOMEM: return DOSERR_NOT_ENOUGH_MEMORY;
    case EXDEV: return DOSERR_NOT_SAME_DEVICE;
    case EROFS: return DOSERR_WRITE_PROTECT;
    case ENOSPC:
    case EDQUOT: return DOSERR_DISK_FULL;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN: return DOSERR_SHARING_VIOLATION;
    case EIO: return DOSERR_GEN_FAILURE;
    case ENXIO:
    case ENODEV: return DOSERR_NOT_READY;
    case EINVAL: return DOSERR_INVALID_PARAMETER;
    case EFBIG:
    case EOVERFLOW: return DOSERR_WRITE_FAULT;
    default: return DOSERR_GEN_FAILURE;
    }
}

// Call this before anything else can change errno. _lclose clears its table entry first, so it
// saves errno and uses DosErrorFromErrno instead.
unsigned FailErrno() { return Fail(DosErrorFromErrno(errno)); }

}  // namespace kern

UINT GetDosError() { return lastError; }

void SetDosError(UINT code) { lastError = code; }

// The result is a string literal, never null, and must not be freed or modified; unlisted codes
// share the default text.
LPCSTR GetDosErrorString(UINT code) {
    switch (code) {
    case DOSERR_NONE: return "No error";
    case DOSERR_INVALID_FUNCTION: return "Invalid function";
    case DOSERR_FILE_NOT_FOUND: return "File not found";
    case DOSERR_PATH_NOT_FOUND: return "Path not found";
    case DOSERR_TOO_MANY_OPEN_FILES: return "Too many open files";
    case DOSERR_ACCESS_DENIED: return "Access denied";
    case DOSERR_INVALID_HANDLE: return "Invalid handle";
    case DOSERR_NOT_ENOUGH_MEMORY: return "Not enough memory";
    case DOSERR_INVALID_DRIVE: return "Invalid drive";
    case DOSERR_CURRENT_DIRECTORY: return "Cannot remove the current directory";
    case DOSERR_NOT_SAME_DEVICE: return "Not the same device";
    case DOSERR_NO_MORE_FILES: return "No more files";
    case DOSERR_WRITE_PROTECT: return "Write-protected";
    case DOSERR_NOT_READY: return "Drive not ready";
    case DOSERR_WRITE_FAULT: return "Write fault";
    case DOSERR_READ_FAULT: return "Read fault";
    case DOSERR_GEN_FAILURE: return "General failure";
    case DOSERR_SHARING_VIOLATION: return "Sharing violation";
    case DOSERR_LOCK_VIOLATION: return "Lock violation";
    case DOSERR_FILE_EXISTS: return "File exists";
    case DOSERR_INVALID_PARAMETER: return "Invalid parameter";
    case DOSERR_INVALID_NAME: return "Invalid name";
    case DOSERR_DISK_FULL: return "Disk full";
    case DOSERR_NEGATIVE_SEEK: return "Seek before the start of the file";
    default: return "Disk error";
    }
}
