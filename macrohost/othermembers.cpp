// The other members of macros: window handles and window switching,
// variables that outlive a run, file operations, printing, binders and a
// few status values.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "display/services.h"
#include "editing/commands.h"
#include "editing/keymacro.h"
#include "editing/services.h"
#include "macrohost/engine.h"
#include "macrohost/host.h"
#include "macrohost/members.h"
#include "macrohost/variables.h"
#include "search/lists/binders.h"
#include "search/lists/preview.h"
#include "search/services.h"
#include "shell/print/printdlg.h"
#include "shell/services.h"
#include "textstore/opencmds.h"
#include "textstore/opendoc.h"
#include "textstore/saveas.h"
#include "textstore/winutil.h"

// Supplies the macro members that answer window handles, keep variables, open, save and print
// files, and report status. BindOtherMembers passes the Members list to a binder, which ties each
// name to a handler and a data pointer. A handler finds its index in MacroArgument, a written
// value in MacroWriteValue and its data in MacroMemberData; its parameter is nonzero for a write,
// and methods parse their own arguments through MethodArguments. The enumeration slot, open code,
// window variables and current binder live in statics between calls, and ResetOtherMembersForRun
// resets only the enumeration and the open code.
[[maybe_unused]] static const char Version[] = "@(#)othermembers.cpp version=1";

static intptr_t Handle(HWND window) { return intptr_t(window); }

// The document whose main or second window is h; null when none.
static Document* DocumentOfWindow(HWND h)
{
    // A null h must stop here, because it would otherwise equal the SecondWindow of a document
    // where that field is null.
    if (!h) return nullptr;
    for (int slot = 0; slot < MAX_DOCUMENTS; slot++) {
        Document* doc = &DocumentTable[slot];
        // A slot counts only while it has a main window that is not the hidden marker; the second
        // window is not even compared otherwise.
        if (doc->Window && doc->Window != BUFFER_WINDOW_HIDDEN && (doc->Window == h || doc->SecondWindow == h))
            return doc;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Windows and documents

static intptr_t MemberHwnd(int16_t) { return Handle(MacroDocument->Window); }
static intptr_t MemberFrame(int16_t) { return Handle(FrameWindow); }
static intptr_t MemberStatusBar(int16_t) { return Handle(StatusBarWindow); }
// Index 1 is the only one that answers a handle; other indexes read 0 and raise no error.
static intptr_t MemberToolBarWindow(int16_t) { return MacroArgument == 1 ? Handle(ToolBarWindow) : 0; }
static intptr_t MemberToolList(int16_t) { return Handle(ResidentListWindow); }
static intptr_t MemberToolListList(int16_t)
{
    return ResidentListWindow ? Handle(GetWindow(ResidentListWindow, GW_CHILD)) : 0;
}
static intptr_t MemberEditCount(int16_t) { return CountDocumentWindows(); }
static intptr_t MemberEditCount2(int16_t) { return CountDocumentPanes(); }

// The @GetHwnd enumeration: the next slot to look at.
static int GetHwndSlot;
// Starts at 1 so that the first call begins at slot 0 whatever its argument is.
static int16_t GetHwndRestart = 1;

void RestartWindowEnumeration() { GetHwndRestart = 1; }

static intptr_t MemberGetHwnd(int16_t)
{
    // A nonzero argument starts over and 0 goes on. With documents in slots 0 and 2, argument 1
    // answers slot 0, then 0 answers slot 2, then 0 answers 0 and keeps doing so until a restart.
    if (MacroArgument != 0 || GetHwndRestart) GetHwndSlot = 0;
    GetHwndRestart = 0;
    for (; GetHwndSlot < MAX_DOCUMENTS; GetHwndSlot++) {
        const Document* doc = &DocumentTable[GetHwndSlot];
        // The slot is stepped here because the return bypasses the loop's own increment; without
        // it the next call would answer the same window again.
        if (doc->Window && doc->Window != BUFFER_WINDOW_HIDDEN) return Handle(DocumentTable[GetHwndSlot++].Window);
    }
    return 0;
}

static intptr_t MemberGetHwnd2(int16_t)
{
    const HWND h = HWND(MacroArgument);
    const Document* doc = DocumentOfWindow(h);
    if (!doc) return 0;
    // Given the main window it answers the second one, and the other way round; a null
    // SecondWindow reads as 0.
    return doc->Window == h ? Handle(doc->SecondWindow) : Handle(doc->Window);
}

// Parses the single integer argument of the activating methods. On false the caller must return at
// once, and the engine's cursor has not been moved on by Finish.
static bool TakeWindowArgument(HWND* h)
{
    MethodArguments args;
    int32_t value = 0;
    if (!args.Int(&value)) return false;
    args.Finish();
    *h = HWND(value);
    return true;
}

static intptr_t MemberActivehwnd2(int16_t)
{
    HWND h = 0;
    if (!TakeWindowArgument(&h)) return 0;
    // Zero stands for the active document here, so it is replaced before the lookup, which would
    // refuse a null handle.
    if (!h) h = ActiveDocumentWindow;
    if (!DocumentOfWindow(h)) return RaiseMacroError(16), 0;
    // Null makes later members follow whichever document is active, since MacroExecuteInput and
    // MemberDocument fall back to ActiveDocumentWindow. Storing the active handle itself would pin
    // them to that window even after another one is activated.
    MacroTargetWindow = h == ActiveDocumentWindow ? HWND(0) : h;
    return 0;
}

static intptr_t MemberActivehwnd(int16_t)
{
    HWND h = 0;
    if (!TakeWindowArgument(&h)) return 0;
    // Zero has no special meaning in this method: the lookup answers null for it and error 16
    // follows.
    if (!DocumentOfWindow(h)) return RaiseMacroError(16), 0;
    SendMessage(MdiClientWindow, WM_MDIACTIVATE, h, 0);
    return 0;
}

// A path of a string index made canonical; false when it is invalid.
static bool TakeCanonicalPath(char* path)
{
    // This consumes the index: the string is released and MacroArgument becomes 0, so a caller
    // cannot read the argument again.
    TakeStringIndex(path, PATH_BUFFER_SIZE);
    return path[0] && CanonicalizePath(path) == 0;
}

static intptr_t MemberActiveFile(int16_t)
{
    char path[PATH_BUFFER_SIZE];
    if (!TakeCanonicalPath(path)) return 0;
    for (int slot = 0; slot < MAX_DOCUMENTS; slot++) {
        Document* doc = &DocumentTable[slot];
        // The Pathname test also protects the strcmp below, which must not be given null.
        if (!doc->Window || doc->Window == BUFFER_WINDOW_HIDDEN || !doc->Pathname) continue;
        // The comparison is exact, upper and lower case included, and works on the canonical form
        // of the macro's path, so a relative path can still match.
        if (strcmp(doc->Pathname, path) == 0) {
            SendMessage(MdiClientWindow, WM_MDIACTIVATE, doc->Window, 0);
            return Handle(doc->Window);
        }
    }
    return 0;
}

static intptr_t MemberActiveFrame(int16_t)
{
    // GetLastActivePopup yields the frame's most recently active popup, so an open dialog is
    // activated rather than the frame behind it; with no popup it yields the frame itself.
    if (FrameWindow) SetActiveWindow(GetLastActivePopup(FrameWindow));
    return 0;
}

static intptr_t MemberFindWindowVar(int16_t)
{
    for (int slot = 0; slot < MAX_DOCUMENTS; slot++) {
        const Document* doc = &DocumentTable[slot];
        // Both sides are cut to 32 bits, the width in which MemberWindowVar stores the value. The
        // first matching slot wins when several documents hold the same number, and 0 matches a
        // document whose variable is null.
        if (doc->Window && doc->Window != BUFFER_WINDOW_HIDDEN &&
            int32_t(reinterpret_cast<intptr_t>(doc->WindowVar)) == int32_t(MacroArgument))
            return Handle(doc->Window);
    }
    return 0;
}

static intptr_t MemberEnableWindow(int16_t set)
{
    // Without a frame window a read answers false and a write does nothing.
    if (!set) return AnswerBool(FrameWindow && IsWindowEnabled(FrameWindow));
    if (FrameWindow) EnableWindow(FrameWindow, MacroWriteValue != 0);
    return 0;
}

// ---------------------------------------------------------------------------
// Variables

static intptr_t MemberWindowVar(int16_t set)
{
    // The 32-bit value is sign-extended into the pointer-sized field, so a written -1 reads back
    // as -1.
    if (set) MacroDocument->WindowVar = reinterpret_cast<void*>(intptr_t(int32_t(MacroWriteValue)));
    return int32_t(reinterpret_cast<intptr_t>(MacroDocument->WindowVar));
}

// Editor-wide values that start at 0 and that ResetOtherMembersForRun leaves alone, so one run can
// leave numbers for the next.
static int32_t WindowVariables[5];

static intptr_t MemberEditorWindowVar(int16_t set)
{
    const intptr_t n = MacroArgument;
    // OutOfRange has already raised error 16 when it answers true. Indexes 1 to 5 map to elements
    // 0 to 4.
    if (OutOfRange(n, 1, 5)) return 0;
    if (set) WindowVariables[n - 1] = int32_t(MacroWriteValue);
    return WindowVariables[n - 1];
}

static intptr_t MemberGlobal(int16_t set)
{
    char name[256];
    // Taken before the read and write paths part, because both must release the index string.
    // Names are cut to 255 bytes, so longer ones that agree that far share a variable.
    TakeStringIndex(name, sizeof name);
    if (!set) return AnswerCopy(GetGlobalVariable(name));
    SetGlobalVariable(name, MacroWriteText());
    return 0;
}

static intptr_t MemberCommandArgument(int16_t)
{
    const intptr_t n = MacroArgument;
    if (OutOfRange(n, 1, 10)) return 0;
    const char* text = MacroCommandArguments[n - 1];
    // An argument that was not given is a null pointer and reads as an empty text, without an
    // error.
    return AnswerCopy(text ? text : "");
}

static intptr_t MemberHanTateChar(int16_t set)
{
    const intptr_t c = MacroArgument;
    // The index is a single-byte character code, hence 0 to 255.
    if (OutOfRange(c, 0, 255)) return 0;
    if (!set) return AnswerBool(IsUprightChar(int(c)));
    if (!SetUprightChar(int(c), MacroWriteValue != 0)) RaiseMacroError(12);
    return 0;
}

// The engine's memory statements reach only the engine's own memory: the
// addresses of the editor's items read 0.
static intptr_t MemberInternalVar(int16_t)
{
    const intptr_t n = MacroArgument;
    // Called only for its error: "@InternalVar" is bound with data and accepts 0 to 4,
    // "InternalVar" has none and accepts only 0. The answer is 0 in either case.
    OutOfRange(n, 0, MacroMemberData ? 4 : 0);
    return 0;
}

// ---------------------------------------------------------------------------
// Files

static int16_t OpenFileCode;

static intptr_t MemberOpenFile(int16_t)
{
    char path[PATH_BUFFER_SIZE];
    if (!TakeCanonicalPath(path)) return 0;
    static const int modes[] = {OPEN_FILE, OPEN_AS_SJIS, OPEN_AS_EUC, OPEN_AS_JIS};
    if (OpenDocument(path, modes[OpenFileCode & 3], -1) != OPENDOC_DONE) return 0;
    // The handle comes from ActiveDocumentWindow after the open has succeeded, not from
    // OpenDocument; a path that is bad or cannot be opened answers 0.
    return Handle(ActiveDocumentWindow);
}

static intptr_t MemberOpenFileCode(int16_t set)
{
    // A value outside 0 to 3 raises error 16 and leaves the former code in place.
    if (set && !OutOfRange(MacroWriteValue, 0, 3)) OpenFileCode = int16_t(MacroWriteValue);
    return OpenFileCode;
}

static intptr_t MemberSaveAs(int16_t)
{
    char path[PATH_BUFFER_SIZE];
    if (!TakeCanonicalPath(path)) return 0;
    // "Append" and "SaveAs" share this handler; only "Append" is bound with a data pointer.
    const bool append = MacroMemberData != nullptr;
    const int done = append ? AppendDocumentToFile(MacroDocument, path) : SaveDocumentAs(MacroDocument, path);
    // Exactly 1 counts as success, so any other result reads as false.
    return AnswerBool(done == 1);
}

// Takes a directory and an optional pattern after a comma. Both are parsed and Finish is called
// before anything is judged, so a refused directory still leaves the engine's cursor behind the
// whole statement.
static intptr_t MemberFileOpenDir(int16_t)
{
    MethodArguments args;
    const char* text = nullptr;
    uint16_t length = 0;
    if (!args.Text(&text, &length)) return 0;
    char dir[PATH_BUFFER_SIZE];
    const bool tooLong = length > PATH_BUFFER_SIZE - 1;
    // A directory that does not fit is copied as empty rather than cut, and tooLong ends the
    // method once the pattern has been parsed.
    memcpy(dir, text, tooLong ? 0 : length);
    dir[tooLong ? 0 : length] = 0;
    char pattern[60] = "";
    if (args.Comma()) {
        if (!args.Text(&text, &length)) return 0;
        // The argument has a counted length, so it gets a terminator here before StrCopyNDbcs cuts
        // it to fit pattern.
        char whole[PROPERTY_TEXT_SIZE];
        const int n = length < PROPERTY_TEXT_SIZE - 1 ? length : PROPERTY_TEXT_SIZE - 1;
        memcpy(whole, text, size_t(n));
        whole[n] = 0;
        StrCopyNDbcs(pattern, whole, sizeof pattern - 1);
    }
    args.Finish();
    if (tooLong) return 0;
    if (!dir[0]) {
        OpenFilesWithDialog(nullptr, pattern[0] ? pattern : nullptr, 1);
        return 0;
    }
    const size_t n = strlen(dir);
    if (dir[n - 1] == '\\' || dir[n - 1] == '/') {
        // "*.*" is appended only while the whole path stays within 255 bytes.
        if (n + 3 > PATH_BUFFER_SIZE - 1) return 0;
        memcpy(dir + n, "*.*", 4);
    }
    if (CanonicalizePath(dir)) return 0;
    // This also removes a "*.*" that the macro wrote itself; what stands before it goes to the
    // dialog.
    if (char* wild = strstr(dir, "*.*")) *wild = 0;
    OpenFilesWithDialog(dir, pattern[0] ? pattern : nullptr, 1);
    return 0;
}

static intptr_t MemberKeyMacroLoad(int16_t)
{
    MethodArguments args;
    const char* text = nullptr;
    uint16_t length = 0;
    if (!args.Text(&text, &length)) return 0;
    args.Finish();
    // An empty or overlong name is dropped without an error, and since Finish has run the macro
    // goes on with its next statement.
    if (!length || length > PATH_BUFFER_SIZE - 1) return 0;
    char path[PATH_BUFFER_SIZE];
    memcpy(path, text, length);
    path[length] = 0;
    LoadKeyMacroFile(path);
    return 0;
}

static intptr_t MemberToolListExcludeFile(int16_t)
{
    char name[PATH_BUFFER_SIZE];
    TakeStringIndex(name, sizeof name);
    return AnswerBool(IsExcludedExtension(name));
}

static intptr_t MemberPreviewDialog(int16_t)
{
    MethodArguments args;
    char path[PATH_BUFFER_SIZE] = "";
    // The path is optional: without one, or with an empty one, PreviewPath gets null. An overlong
    // path is cut here, not refused.
    if (args.More()) {
        const char* text = nullptr;
        uint16_t length = 0;
        if (!args.Text(&text, &length)) return 0;
        const int n = length < PATH_BUFFER_SIZE - 1 ? length : PATH_BUFFER_SIZE - 1;
        memcpy(path, text, size_t(n));
        path[n] = 0;
    }
    args.Finish();
    PreviewPath(path[0] ? path : nullptr);
    return 0;
}

static intptr_t MemberVjDirectory(int16_t) { return AnswerPath(GetProgramDirectory()); }

static intptr_t MemberMacroDirectory(int16_t)
{
    char dir[MACRO_PATH_SIZE];
    GetMacroDirectory(dir);
    const size_t n = strlen(dir);
    // Drops the trailing slash, so "/m/" answers as "/m", but a lone "/" keeps it, since it would
    // become empty.
    if (n > 1 && dir[n - 1] == '/') dir[n - 1] = 0;
    return AnswerPath(dir);
}

// A null Pathname is acceptable, because AnswerCopy turns it into an empty text.
static intptr_t MemberPathname(int16_t) { return AnswerPath(MacroDocument->Pathname); }
static intptr_t MemberFilename(int16_t) { return AnswerPath(MacroDocument->Filename); }

// ---------------------------------------------------------------------------
// Printing and binders

enum PrintWay { PRINT_AT_ONCE, PREVIEW_AT_ONCE, PRINT_WITH_DIALOG };

// Serves three methods that differ only in their data pointer. Formats count from 1 in the macro
// and from 0 in the print functions, so 3 is passed as 2; an omitted format is passed as -1, and
// anything below 1 raises error 16.
static intptr_t MemberFilePrint(int16_t)
{
    MethodArguments args;
    int32_t format = -1;
    if (args.More()) {
        if (!args.Int(&format)) return 0;
        if (format < 1) {
            args.Finish();
            return RaiseMacroError(16), 0;
        }
        format--;
    }
    args.Finish();
    int done = 0;
    // The data pointer is the PrintWay value itself, packed by WAY; it is never dereferenced, and
    // PRINT_AT_ONCE arrives as null.
    switch (PrintWay(reinterpret_cast<intptr_t>(MacroMemberData))) {
    case PRINT_AT_ONCE: done = PrintAtOnce(MacroDocument, format); break;
    case PREVIEW_AT_ONCE: done = PreviewAtOnce(MacroDocument, format); break;
    case PRINT_WITH_DIALOG: done = PrintWithFormat(MacroDocument, format); break;
    }
    if (!done) RaiseMacroError(16);
    return 0;
}

// Counted from 0, unlike the macro's number, so binder 1 is current until another is set. It is
// kept from run to run.
static int CurrentBinder;

static intptr_t MemberBinderSetCurrent(int16_t)
{
    MethodArguments args;
    int32_t n = 0;
    if (!args.Int(&n)) return 0;
    args.Finish();
    CurrentBinder = n - 1;
    return 0;
}

static intptr_t MemberBinderDir(int16_t)
{
    char text[PROPERTY_TEXT_SIZE];
    // The local buffer may end with this function, because AnswerPath copies it into PropertyText.
    GetBinderDir(CurrentBinder, text, sizeof text);
    return AnswerPath(text);
}

static intptr_t MemberBinderName(int16_t)
{
    char text[PROPERTY_TEXT_SIZE];
    GetBinderName(CurrentBinder, text, sizeof text);
    return AnswerCopy(text);
}

static intptr_t MemberBinderFile(int16_t)
{
    char text[PROPERTY_TEXT_SIZE];
    GetBinderFile(CurrentBinder, int(MacroArgument) - 1, text, sizeof text);
    return AnswerPath(text);
}

static intptr_t MemberListResetCache(int16_t)
{
    MethodArguments args;
    args.Finish();
    InvalidateOutline();
    return 0;
}

// ---------------------------------------------------------------------------
// Status values

static intptr_t MemberErr(int16_t) { return AnswerBool(CommandErrorFlag); }
static intptr_t MemberVersion(int16_t) { return MACRO_VERSION; }
// MacroCallback sets the id to 1 before each command, so this is true only if it became 2, the
// Windows IDCANCEL, since then.
static intptr_t MemberDialogCancel(int16_t) { return AnswerBool(LastDialogCloseId == 2); }
static intptr_t MemberLastStatusMessage(int16_t) { return AnswerCopy(GetStatusEchoBuffer()); }

// @JumpMacro spec: that macro runs after the running phase, which ends at
// once; ignored inside event macros.
static intptr_t MemberJumpMacro(int16_t)
{
    MethodArguments args;
    const char* text = nullptr;
    uint16_t length = 0;
    if (!args.Text(&text, &length)) return 0;
    // The argument has been evaluated by now, so Finish can step over it and the event macro
    // continues.
    if (MacroEvent) {
        args.Finish();
        return 0;
    }
    if (length >= MACRO_SPEC_SIZE) {
        args.Finish();
        return RaiseMacroError(16), 0;
    }
    // An empty spec leaves a pending macro as it is, yet the running phase still ends below.
    if (length) {
        char* copy = static_cast<char*>(malloc(length + 1u));
        if (!copy) {
            args.Finish();
            return RaiseMacroError(12), 0;
        }
        memcpy(copy, text, length);
        copy[length] = 0;
        // PendingJumpMacro owns a malloc copy. The old one is freed only after the new allocation
        // has worked, so a failure keeps the earlier request, and of several jumps the last one
        // wins.
        free(PendingJumpMacro);
        PendingJumpMacro = copy;
    }
    // A null cursor ends the running phase without an error.
    if (args.Where) *args.Where = nullptr;
    return 0;
}

void ResetOtherMembersForRun()
{
    GetHwndRestart = 1;
    OpenFileCode = 0;
}

// Only its address matters: handlers test whether MacroMemberData is null.
static const int Mark = 1;
#define WAY(w) reinterpret_cast<const void*>(intptr_t(w))

// Names must match the rows of the member table exactly, including case and the leading "@";
// BindMember logs and drops a name it cannot find. The null row ends the list.
static const MemberBinding Members[] = {
    {"hwnd", MemberHwnd, nullptr},
    {"@hwnd", MemberFrame, nullptr},
    {"@hwndStatusBar", MemberStatusBar, nullptr},
    {"@hwndToolBar", MemberToolBarWindow, nullptr},
    {"@hwndToolList", MemberToolList, nullptr},
    {"@hwndToolListL", MemberToolListList, nullptr},
    {"@EditCount", MemberEditCount, nullptr},
    {"@EditCount2", MemberEditCount2, nullptr},
    {"@GetHwnd", MemberGetHwnd, nullptr},
    {"@GetHwnd2", MemberGetHwnd2, nullptr},
    {"@Activehwnd2", MemberActivehwnd2, nullptr},
    {"@Activehwnd", MemberActivehwnd, nullptr},
    {"@ActiveFile", MemberActiveFile, nullptr},
    {"@ActiveFrame", MemberActiveFrame, nullptr},
    {"@FindWindowVar", MemberFindWindowVar, nullptr},
    {"@EnableWindow", MemberEnableWindow, nullptr},
    {"WindowVar", MemberWindowVar, nullptr},
    {"@WindowVar", MemberEditorWindowVar, nullptr},
    {"@Global$", MemberGlobal, nullptr},
    {"@Command$", MemberCommandArgument, nullptr},
    {"@HanTateChar", MemberHanTateChar, nullptr},
    {"@InternalVar", MemberInternalVar, &Mark},
    {"InternalVar", MemberInternalVar, nullptr},
    {"@OpenFile", MemberOpenFile, nullptr},
    {"@OpenFileCode", MemberOpenFileCode, nullptr},
    {"SaveAs", MemberSaveAs, nullptr},
    {"Append", MemberSaveAs, &Mark},
    {"@FileOpenDir", MemberFileOpenDir, nullptr},
    {"@KeyMacroLoad", MemberKeyMacroLoad, nullptr},
    {"@ToolListExcludeFile", MemberToolListExcludeFile, nullptr},
    {"@PreviewDialog", MemberPreviewDialog, nullptr},
    {"@VjDirectory$", MemberVjDirectory, nullptr},
    {"@MacroDirectory$", MemberMacroDirectory, nullptr},
    {"Pathname$", MemberPathname, nullptr},
    {"Filename$", MemberFilename, nullptr},
    {"FilePrintOK", MemberFilePrint, WAY(PRINT_AT_ONCE)},
    {"FilePrintPreview", MemberFilePrint, WAY(PREVIEW_AT_ONCE)},
    {"FilePrintDialog", MemberFilePrint, WAY(PRINT_WITH_DIALOG)},
    {"@BinderSetCurrent", MemberBinderSetCurrent, nullptr},
    {"@BinderDir$", MemberBinderDir, nullptr},
    {"@BinderName$", MemberBinderName, nullptr},
    {"@BinderFile$", MemberBinderFile, nullptr},
    {"@ListResetCache", MemberListResetCache, nullptr},
    {"@Err", MemberErr, nullptr},
    {"@Version", MemberVersion, nullptr},
    {"@DialogCancel", MemberDialogCancel, nullptr},
    {"@LastStatusMessage$", MemberLastStatusMessage, nullptr},
    {"@JumpMacro", MemberJumpMacro, nullptr},
    {nullptr, nullptr, nullptr},
};

void BindOtherMembers(MemberBinder bind) { BindMemberList(bind, Members); }
