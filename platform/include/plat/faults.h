// Fault injection for tests of code above the file layer.  Each fault is
// armed once and fires once (or, with count, that many times); a fired fault
// makes the call fail with the given DOS error code, exactly as a real
// failure would (GetDosError, OFSTRUCT.nErrCode).
//
//   plat::InjectFileFault({plat::FaultOp::Write, "/tmp/x/doc.txt", 3, 112});
//       the third _lwrite/_hwrite to that file fails with "disk full"
//   plat::InjectFileFault({plat::FaultOp::Rename, "", 1, 5});
//       the next _rename of any file fails with "access denied"
//   plat::SetDiskFreeOverride(300000);
//       every free-space query reports 300,000 free bytes
//
// A failed write writes nothing.  ClearFileFaults() removes every armed fault
// and the free-space figure.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

enum class FaultOp {
    Open,      // OpenFile, _lopen, _lcreat (also OF_CREATE)
    Read,      // _lread, _hread
    Write,     // _lwrite, _hwrite (also truncation by a 0-byte write)
    Seek,      // _llseek
    Close,     // _lclose (the file is closed all the same)
    Rename,    // _rename
    Delete,    // _unlink, OpenFile with OF_DELETE
};

struct FileFault {
    FaultOp op;
    std::string path;    // the file's path as given or as opened; empty: any file
    int nth;             // fires on the nth matching call from now (1 = the next)
    unsigned dosError;   // the code the call reports
    int count = 1;       // how many consecutive matching calls fail from there
};

void InjectFileFault(const FileFault& fault);
void SetDiskFreeOverride(uint64_t freeBytes);
void ClearFileFaults();
// Armed faults that have not fired yet: whether the code under test came
// as far as the N-th call.
int PendingFileFaults();

}  // namespace plat
