// Files, directories and file numbers for macros: open, close, lineinput,
// print #, dprint, seek and the directory statements and functions.
//
// A file slot holds a MacroFile: a buffered binary stream over a handle of
// the platform's file layer, so names follow its rules ('\' and "C:"
// accepted, case found on disk).  The stream keeps an end flag that is set
// when a read finds nothing and cleared by a seek, and one byte of look-ahead
// that a read can put back.  Slots are closed, and their writes flushed, at
// the end of every run, so that a context run again (the resident event
// context) leaks no stream and loses no output.
//
// Names handed to macros are "C:" and the path with '\' separators; names of
// 256 bytes or more are refused (error 18) before they reach the file layer.
#include <cstdlib>
#include <cstring>

#include "macroengine/engine.h"
#include "macroengine/later.h"

[[maybe_unused]] static const char Version[] = "@(#)files.cpp version=1";

constexpr int FILE_SLOTS = 5;
constexpr int STREAM_BUFFER = 4096;
constexpr int NAME_LIMIT = 256;
constexpr int LINE_LIMIT = 10000;

struct MacroFile {
    HFILE Handle;
    bool Append;
    bool AtEnd;
    int ReadPos;
    int ReadLen;
    int WriteLen;
    uint8_t ReadBuffer[STREAM_BUFFER];
    uint8_t WriteBuffer[STREAM_BUFFER];
};

static bool FlushWrites(MacroFile* f) {
    if (f->WriteLen == 0) return true;
    if (f->Append && _llseek(f->Handle, 0, FILE_END) < 0) return false;
    UINT n = _lwrite(f->Handle, f->WriteBuffer, (UINT)f->WriteLen);
    bool ok = n == (UINT)f->WriteLen;
    f->WriteLen = 0;
    return ok;
}

// Gives back what was read ahead, so that the handle's position is the
// stream's again.
static bool DropReadAhead(MacroFile* f) {
    int unread = f->ReadLen - f->ReadPos;
    f->ReadPos = f->ReadLen = 0;
    return unread == 0 || _llseek(f->Handle, -unread, FILE_CURRENT) >= 0;
}

static int ReadByte(MacroFile* f) {
    if (f->WriteLen && !FlushWrites(f)) return -1;
    if (f->ReadPos == f->ReadLen) {
        UINT n = _lread(f->Handle, f->ReadBuffer, STREAM_BUFFER);
        f->ReadPos = 0;
        f->ReadLen = n == (UINT)HFILE_ERROR ? 0 : (int)n;
        if (f->ReadLen == 0) {
            f->AtEnd = true;
            return -1;
        }
    }
    return f->ReadBuffer[f->ReadPos++];
}

static void UnreadByte(MacroFile* f) {
    if (f->ReadPos > 0) f->ReadPos--;
}

// Reads one byte and puts it back: sets the end flag when nothing follows.
static void PeekByte(MacroFile* f) {
    if (ReadByte(f) >= 0) UnreadByte(f);
}

static bool WriteBytes(MacroFile* f, const void* data, int length) {
    if (f->ReadLen && !DropReadAhead(f)) return false;
    const uint8_t* p = (const uint8_t*)data;
    while (length > 0) {
        if (f->WriteLen == STREAM_BUFFER && !FlushWrites(f)) return false;
        int n = STREAM_BUFFER - f->WriteLen;
        if (n > length) n = length;
        std::memcpy(f->WriteBuffer + f->WriteLen, p, (size_t)n);
        f->WriteLen += n;
        p += n;
        length -= n;
    }
    return true;
}

static long Tell(MacroFile* f) {
    LONG at = _llseek(f->Handle, 0, FILE_CURRENT);
    if (at < 0) return -1;
    return at - (f->ReadLen - f->ReadPos) + f->WriteLen;
}

static bool SeekTo(MacroFile* f, long position) {
    if (!FlushWrites(f)) return false;
    f->ReadPos = f->ReadLen = 0;
    f->AtEnd = false;
    return _llseek(f->Handle, position, FILE_BEGIN) == position;
}

static bool CloseFile(MacroFile* f) {
    bool ok = FlushWrites(f);
    if (_lclose(f->Handle) == HFILE_ERROR) ok = false;
    std::free(f);
    return ok;
}

void CloseMacroFiles(MacroContext& ctx) {
    for (void*& slot : ctx.Files) {
        if (slot) CloseFile((MacroFile*)slot);
        slot = nullptr;
    }
}

// ---- names

static int Length(const MacroString* s) { return s->LengthWord & LW_LENGTH; }

// A name for the file layer: an empty one is error 16 (when refused), one of
// 256 bytes or more error 18.  False after raising.
static bool CheckName(const MacroString* s, bool refuseEmpty) {
    if (refuseEmpty && Length(s) == 0) {
        RaiseRuntimeError(16);
        return false;
    }
    if (Length(s) >= NAME_LIMIT) {
        RaiseRuntimeError(18);
        return false;
    }
    return true;
}

// The same test inside a function: the evaluator raises the error.
static bool CheckNameArg(const MacroString* s, bool refuseEmpty) {
    if (refuseEmpty && Length(s) == 0) {
        SetCalcError(16);
        return false;
    }
    if (Length(s) >= NAME_LIMIT) {
        SetCalcError(18);
        return false;
    }
    return true;
}

// A path of the file layer as macros see it: "C:" in front of an absolute
// path and '\' for every '/'.
static void ToMacroPath(const char* path, char* out, int size) {
    int n = 0;
    if (path[0] == '/' && size > 3) {
        out[n++] = 'C';
        out[n++] = ':';
    }
    for (const char* p = path; *p && n < size - 1; p++) out[n++] = *p == '/' ? '\\' : *p;
    out[n] = 0;
}

// ---- file numbers

// The number after an optional '#' of a statement: 1-5 (error 16) and, when
// wanted, open (error 37).  -1 after an error.
static int StatementFileNumber(uint8_t*& p, bool mustBeOpen) {
    if (*p == '#') p++;
    int32_t n;
    if (!EvalInt(p, n)) return -1;
    if (n < 1 || n > FILE_SLOTS) {
        RaiseRuntimeError(16);
        return -1;
    }
    if (mustBeOpen && !Ctx().Files[n - 1]) {
        RaiseRuntimeError(37);
        return -1;
    }
    return n - 1;
}

// The same inside a function's argument list.
static MacroFile* ArgumentFile() {
    uint8_t*& cursor = EvalCursor();
    if (*cursor == '#') cursor++;
    int16_t type;
    intptr_t v = EvalArgument(&type);
    if (CalcError()) return nullptr;
    if (type != TYPE_INT) {
        ReleaseString((MacroString*)v);
        SetCalcError(9);
        return nullptr;
    }
    int32_t n = (int32_t)v;
    if (n < 1 || n > FILE_SLOTS) {
        SetCalcError(16);
        return nullptr;
    }
    MacroFile* f = (MacroFile*)Ctx().Files[n - 1];
    if (!f) SetCalcError(37);
    return f;
}

// ---- statements

static uint8_t* ExecOpen(uint8_t* p) {
    MacroString* name;
    if (!EvalString(p, name)) return nullptr;
    char path[NAME_LIMIT];
    bool ok = CheckName(name, true);
    if (ok) FormatText(path, sizeof path, "%s", name->Text);
    ReleaseString(name);
    if (!ok) return nullptr;
    uint8_t mode = *p++;
    if (mode != 'i' && mode != 'o' && mode != 'a' && mode != 'b') {
        RaiseRuntimeError(19);
        return nullptr;
    }
    int slot = StatementFileNumber(p, false);
    if (slot < 0) return nullptr;
    if (Ctx().Files[slot]) {
        RaiseRuntimeError(38);
        return nullptr;
    }
    HFILE h = HFILE_ERROR;
    switch (mode) {
    case 'i': h = _lopen(path, READ); break;
    case 'o': h = _lcreat(path, 0); break;
    case 'b': h = _lopen(path, READ_WRITE); break;
    case 'a':
        h = _lopen(path, READ_WRITE);
        if (h == HFILE_ERROR && GetDosError() == DOSERR_FILE_NOT_FOUND) h = _lcreat(path, 0);
        break;
    }
    MacroFile* f = h == HFILE_ERROR ? nullptr : (MacroFile*)std::calloc(1, sizeof(MacroFile));
    if (!f) {
        if (h != HFILE_ERROR) _lclose(h);
        RaiseRuntimeError(39, path);
        return nullptr;
    }
    f->Handle = h;
    f->Append = mode == 'a';
    if (mode == 'i' || mode == 'b') PeekByte(f);
    Ctx().Files[slot] = f;
    MacroTrace("open %s %c #%d", path, mode, slot + 1);
    return p;
}

static uint8_t* ExecClose(uint8_t* p) {
    int slot = StatementFileNumber(p, true);
    if (slot < 0) return nullptr;
    MacroFile* f = (MacroFile*)Ctx().Files[slot];
    Ctx().Files[slot] = nullptr;
    if (!CloseFile(f)) {
        RaiseRuntimeError(40);
        return nullptr;
    }
    return p;
}

static uint8_t* ExecLineInput(uint8_t* p) {
    int slot = StatementFileNumber(p, true);
    if (slot < 0 || !Expect(p, ',')) return nullptr;
    if (*p != TK_STRING) {
        RaiseRuntimeError(19);
        return nullptr;
    }
    uint8_t* rec = VariableRecord(GetU16(p + 1), REC_STRING, 1 + STRING_VALUE_SIZE);
    if (!rec) return nullptr;
    p += 3;
    if (IsLiteralText(ValueText(rec + 1))) {
        RaiseRuntimeError(19);
        return nullptr;
    }
    MacroFile* f = (MacroFile*)Ctx().Files[slot];
    char* line = (char*)std::malloc(LINE_LIMIT + 10);
    if (!line) {
        RaiseRuntimeError(12);
        return nullptr;
    }
    int n = 0;
    int c = 0;
    while (n < LINE_LIMIT) {
        c = ReadByte(f);
        if (c < 0 || c == '\n') break;
        if (c == '\r') {
            if (ReadByte(f) != '\n') UnreadByte(f);
            break;
        }
        line[n++] = (char)c;
    }
    if (c < 0 && n == 0) {
        std::free(line);
        RaiseRuntimeError(41);
        return nullptr;
    }
    if (c >= 0 && n < LINE_LIMIT) PeekByte(f);
    line[n] = 0;
    FreeStringValue(rec + 1);
    SetValue(rec + 1, (uint16_t)(LW_OWNED | n), line);
    return p;
}

// Where a print list goes: a file, or the dprint monitor.
struct PrintSink {
    MacroFile* File;
    bool Failed;
};

static void MacroDprint(const char* text, int length) {
    char line[300];
    FormatText(line, sizeof line, "%.*s", length < 256 ? length : 256, text);
    OutputDebugString(line);
}

static void PrintPiece(PrintSink& sink, const char* text, int length) {
    if (sink.File) {
        if (!WriteBytes(sink.File, text, length)) sink.Failed = true;
    } else {
        MacroDprint(text, length);
    }
}

static uint8_t* ExecPrintList(uint8_t* p, PrintSink& sink) {
    bool separatorLast = false;
    while (*p != TK_END && *p != ':') {
        if (*p == ' ' || *p == '\t') {
            p++;
            continue;
        }
        if (*p == ',' || *p == ';') {
            if (*p == ',') PrintPiece(sink, "\t", 1);
            p++;
            separatorLast = true;
            continue;
        }
        int16_t type;
        intptr_t v = EvalExpression(&p, &type);
        if (!p) return nullptr;
        if (type == TYPE_STRING) {
            MacroString* s = (MacroString*)v;
            if (s->Kind != REC_STRING) {
                RaiseRuntimeError(15);
                return nullptr;
            }
            PrintPiece(sink, s->Text, Length(s));
            ReleaseString(s);
        } else {
            char number[16];
            int n = FormatText(number, sizeof number, (int32_t)v >= 0 ? " %ld " : "%ld ", (long)(int32_t)v);
            PrintPiece(sink, number, n);
        }
        separatorLast = false;
    }
    if (!separatorLast) PrintPiece(sink, "\r\n", 2);
    if (sink.Failed) {
        RaiseRuntimeError(40);
        return nullptr;
    }
    return p;
}

uint8_t* ExecPrintToFile(uint8_t* p) {
    int slot = StatementFileNumber(p, true);
    if (slot < 0) return nullptr;
    if (*p == ',') p++;
    PrintSink sink{(MacroFile*)Ctx().Files[slot], false};
    return ExecPrintList(p, sink);
}

static uint8_t* ExecSeek(uint8_t* p) {
    int slot = StatementFileNumber(p, true);
    int32_t pos;
    if (slot < 0 || !Expect(p, ',') || !EvalInt(p, pos)) return nullptr;
    if (pos <= 0) {
        RaiseRuntimeError(16);
        return nullptr;
    }
    if (!SeekTo((MacroFile*)Ctx().Files[slot], pos - 1)) {
        RaiseRuntimeError(40);
        return nullptr;
    }
    return p;
}

// A statement on one name: chdir, chdrive, mkdir, rmdir, kill.
static uint8_t* ExecNameStatement(uint8_t code, uint8_t* p) {
    MacroString* s;
    if (!EvalString(p, s)) return nullptr;
    char name[NAME_LIMIT];
    bool ok = CheckName(s, code == 0x2B || code == 0x28);
    if (ok) FormatText(name, sizeof name, "%s", s->Text);
    ReleaseString(s);
    if (!ok) return nullptr;
    int error = 0;
    switch (code) {
    case 0x27: if (_chdir(name) != 0) error = 32; break;
    case 0x31: if (_mkdir(name) != 0) error = 32; break;
    case 0x32: if (_rmdir(name) != 0) error = 32; break;
    case 0x2B: _unlink(name); break;  // a file that cannot go is no error
    case 0x28: {
        char letter = (char)(name[0] & ~0x20);
        if (letter < 'A' || letter > 'Z') {
            error = 16;
            break;
        }
        _chdrive(letter - 'A' + 1);
        if (_getdrive() != letter - 'A' + 1) error = 32;
        break;
    }
    }
    if (error) {
        RaiseRuntimeError(error);
        return nullptr;
    }
    return p;
}

static uint8_t* ExecName(uint8_t* p) {
    MacroString* from;
    if (!EvalString(p, from)) return nullptr;
    char oldName[NAME_LIMIT];
    bool ok = CheckName(from, true);
    if (ok) FormatText(oldName, sizeof oldName, "%s", from->Text);
    ReleaseString(from);
    if (!ok) return nullptr;
    if (p[0] != TK_WORD || p[1] != W_AS) {
        RaiseRuntimeError(19);
        return nullptr;
    }
    p += 2;
    MacroString* to;
    if (!EvalString(p, to)) return nullptr;
    char newName[NAME_LIMIT];
    ok = CheckName(to, true);
    if (ok) FormatText(newName, sizeof newName, "%s", to->Text);
    ReleaseString(to);
    if (!ok) return nullptr;
    if (_rename(oldName, newName) != 0) {
        RaiseRuntimeError(40);
        return nullptr;
    }
    return p;
}

uint8_t* ExecFileStatement(uint8_t code, uint8_t* p) {
    switch (code) {
    case 0x2C: return ExecOpen(p);
    case 0x2D: return ExecClose(p);
    case 0x2E: return ExecLineInput(p);
    case 0xB9: return ExecSeek(p);
    case 0x30: return ExecName(p);
    case 0x24: {
        if (*p == '#') return ExecPrintToFile(p);
        PrintSink sink{nullptr, false};
        return ExecPrintList(p, sink);
    }
    }
    return ExecNameStatement(code, p);
}

// ---- functions



static intptr_t FileFunction(uint8_t code, int16_t* type) {
    if (!ExpectChar('(')) return FAIL_MARKER;
    if (code == 0xBA) {  // inputb$(count, [#]n)
        int16_t t;
        intptr_t v = EvalArgument(&t);
        if (CalcError()) return FAIL_MARKER;
        if (t != TYPE_INT) {
            ReleaseString((MacroString*)v);
            return Fail(9);
        }
        int32_t count = (int32_t)v;
        if (count < 0 || count > LINE_LIMIT) return Fail(18);
        if (!ExpectChar(',')) return FAIL_MARKER;
        MacroFile* f = ArgumentFile();
        if (!f || !ExpectChar(')')) return FAIL_MARKER;
        char* bytes = (char*)std::malloc((size_t)count + 1);
        if (!bytes) return Fail(12);
        int n = 0;
        for (int c; n < count && (c = ReadByte(f)) >= 0;) bytes[n++] = (char)c;
        if (n == count) PeekByte(f);
        intptr_t r = StringResult(bytes, n, type);
        std::free(bytes);
        return r;
    }
    MacroFile* f = ArgumentFile();
    if (!f || !ExpectChar(')')) return FAIL_MARKER;
    if (code == 0xB7) return f->AtEnd ? -1 : 0;
    long at = Tell(f);
    if (at < 0) return Fail(40);
    return (int32_t)(at + 1);
}

static intptr_t FreeFile() {
    SkipEmptyParens();
    if (CalcError()) return FAIL_MARKER;
    for (int i = 0; i < FILE_SLOTS; i++) {
        if (!Ctx().Files[i]) return i + 1;
    }
    return 0;
}

// The directory search kept across calls of dir$.
static find_t dirSearch;
static unsigned dirMask;
static bool noSearchYet = true;
static bool searchOpen;

// The library bound anew has made no search yet.
void ResetDirSearch() {
    if (searchOpen) _dos_findclose(&dirSearch);
    searchOpen = false;
    noSearchYet = true;
}

static bool NextDirEntry() {
    while (searchOpen) {
        if (_dos_findnext(&dirSearch) != 0) {
            searchOpen = false;
            return false;
        }
        if (!(dirMask & _A_SUBDIR) || (dirSearch.attrib & _A_SUBDIR)) return true;
    }
    return false;
}

static intptr_t Dir(int16_t* type) {
    uint8_t* cursor = EvalCursor();
    bool bare = *cursor != '(' || cursor[1] == ')';
    if (bare) {
        SkipEmptyParens();
        if (noSearchYet) return Fail(34);
        const char* name = NextDirEntry() ? dirSearch.name : "";
        return StringResult(name, (int)std::strlen(name), type);
    }
    intptr_t v[10];
    int16_t t[11] = {};
    int n = ParseOptionalArgs(v, t);
    if (CalcError()) return FAIL_MARKER;
    if (n < 1 || t[0] != TYPE_STRING) return Fail(t[0] == TYPE_INT ? 9 : 14);
    if (n > 2) return Fail(13);
    if (n == 2 && t[1] == TYPE_STRING) return Fail(9);
    MacroString* pattern = (MacroString*)v[0];
    if (!CheckNameArg(pattern, false)) {
        ReleaseString(pattern);
        return FAIL_MARKER;
    }
    unsigned mask = n == 2 && t[1] == TYPE_INT ? (unsigned)v[1] : 0x21;
    char name[NAME_LIMIT];
    FormatText(name, sizeof name, "%s", pattern->Text);
    ReleaseString(pattern);
    if (searchOpen) _dos_findclose(&dirSearch);
    noSearchYet = false;
    dirMask = mask;
    searchOpen = _dos_findfirst(name, mask & 0xFF, &dirSearch) == 0;
    bool found = searchOpen;
    if (found && (mask & _A_SUBDIR) && !(dirSearch.attrib & _A_SUBDIR)) found = NextDirEntry();
    const char* first = found ? dirSearch.name : "";
    return StringResult(first, (int)std::strlen(first), type);
}

// filedatetime$, filelen, getattr: the entry of one name, any attribute.
static intptr_t FileInfo(uint8_t code, int16_t* type) {
    static const int types[] = {TYPE_STRING, 0};
    intptr_t v[1];
    if (!ParseTypedArgs(v, types)) return FAIL_MARKER;
    MacroString* s = (MacroString*)v[0];
    if (!CheckNameArg(s, true)) {
        ReleaseString(s);
        return FAIL_MARKER;
    }
    char name[NAME_LIMIT];
    FormatText(name, sizeof name, "%s", s->Text);
    ReleaseString(s);
    find_t found;
    bool ok = _dos_findfirst(name, 0x3F, &found) == 0;
    if (ok) _dos_findclose(&found);
    if (code == 0xA6) return ok ? (int32_t)found.size : -1;
    if (code == 0xA7) return ok ? (uint8_t)found.attrib : -1;
    char text[32] = "";
    if (ok) {
        unsigned d = found.wr_date, t = found.wr_time;
        FormatText(text, sizeof text, "%2u/%2u/%2u %02u:%02u:%02u", ((d >> 9) + 80) % 100, (d >> 5) & 15, d & 31,
                   t >> 11, (t >> 5) & 63, (t & 31) * 2);
    }
    return StringResult(text, (int)std::strlen(text), type);
}

static intptr_t CurDir(int16_t* type) {
    int drive = 0;
    uint8_t* cursor = EvalCursor();
    if (*cursor == '(' && cursor[1] != ')') {
        static const int types[] = {TYPE_STRING, 0};
        intptr_t v[1];
        if (!ParseTypedArgs(v, types)) return FAIL_MARKER;
        MacroString* s = (MacroString*)v[0];
        if (Length(s) > 0) {
            char letter = (char)(s->Text[0] & ~0x20);
            if (letter < 'A' || letter > 'Z') {
                ReleaseString(s);
                return Fail(16);
            }
            drive = letter - 'A' + 1;
        }
        ReleaseString(s);
    } else {
        SkipEmptyParens();
        if (CalcError()) return FAIL_MARKER;
    }
    char* buffer = (char*)std::malloc(1024);
    if (!buffer) return Fail(12);
    char* dir = drive == 0 ? _getcwd(buffer, 1024) : _getdcwd(drive, buffer, 1024);
    if (!dir) {
        std::free(buffer);
        return Fail(32);
    }
    char out[1030];
    ToMacroPath(buffer, out, sizeof out);
    std::free(buffer);
    return StringResult(out, (int)std::strlen(out), type);
}

// fullpath$, searchfile$, searchexe$, getfolder$: one string argument.
static intptr_t PathFunction(uint8_t code, int16_t* type) {
    static const int types[] = {TYPE_STRING, 0};
    intptr_t v[1];
    if (!ParseTypedArgs(v, types)) return FAIL_MARKER;
    MacroString* s = (MacroString*)v[0];
    int length = Length(s);
    if (code == 0xD9) {
        ReleaseString(s);
        return StringResult("", 0, type);
    }
    if (code == 0xD1) {
        ReleaseString(s);
        if (length < 1 || length > 50) return Fail(16);
        return StringResult("", 0, type);
    }
    if (!CheckNameArg(s, false)) {
        ReleaseString(s);
        return FAIL_MARKER;
    }
    char name[NAME_LIMIT];
    FormatText(name, sizeof name, "%s", s->Text);
    ReleaseString(s);
    char out[NAME_LIMIT + 4] = "";
    OFSTRUCT of{};
    if (code == 0xB2) {
        if (length > 0 && OpenFile(name, &of, OF_PARSE) != HFILE_ERROR) {
            int n = (int)std::strlen(of.szPathName);
            if (n > 1 && of.szPathName[n - 1] == '.') of.szPathName[n - 1] = 0;
            ToMacroPath(of.szPathName, out, sizeof out);
        }
        return StringResult(out, (int)std::strlen(out), type);
    }
    // searchfile$
    for (char* c = name; *c; c++) {
        if (IsDoubleStart((uint8_t)*c) && c[1]) c++;
        else if (*c == '/') *c = '\\';
    }
    if (std::strchr(name, '\\') || std::strchr(name, ':')) return StringResult(name, (int)std::strlen(name), type);
    if (length > 0 && OpenFile(name, &of, OF_EXIST) != HFILE_ERROR) ToMacroPath(of.szPathName, out, sizeof out);
    return StringResult(out, (int)std::strlen(out), type);
}

intptr_t CallFileFunction(uint8_t code, int16_t* type) {
    switch (code) {
    case 0xA4: return Dir(type);
    case 0xA5: case 0xA6: case 0xA7: return FileInfo(code, type);
    case 0xB0: return CurDir(type);
    case 0xB2: case 0xC1: case 0xD1: case 0xD9: return PathFunction(code, type);
    case 0xB7: case 0xB9: case 0xBA: return FileFunction(code, type);
    case 0xB8: return FreeFile();
    }
    return Fail(15);
}
