// Key macros: a recording of commands and typed text held as lines of
// Shift-JIS text (one 8,100-byte block, at most 7,999 bytes used), played
// one line per idle turn of the message loop, and kept in *.VKM files of
// the program directory.  Lines: ";" comments, "_I"/"_O" typed text,
// "!I"/"!O" a NUL character, a command of the argument table with its
// recorded fields, "MACRO" with a macro spec, or a bare command name.
// Typed text of one kind joins the previous line while it stays within 64
// bytes.  Recorder and player take lines of up to 599 bytes; a longer line
// (a file written elsewhere) is skipped with a log entry, never cut, so
// that no command runs with a cut argument.
#include "editing/keymacro.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "display/services.h"
#include "editing/commands.h"
#include "editing/insert.h"
#include "editing/jump.h"
#include "editing/keymacro.rh"
#include "editing/view.h"
#include "macrohost/services.h"
#include "search/services.h"
#include "shell/services.h"
#include "textstore/dialogrun.h"
#include "textstore/errorlog.h"
#include "textstore/filepath.h"
#include "textstore/msgbox.h"
#include "textstore/opencmds.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/winutil.h"

// Records commands and typed text into one shared text buffer and plays that buffer back through
// the editor's command and insert routines. RecordCommandInKeyMacro and RecordTypedText both feed
// RecordKeyMacroLine, which formats, joins and appends the lines. StartPlaying only sets state;
// each call of PlayKeyMacroStep then takes one line with ReadKeyMacroLine and carries it out.
// Reading a file replaces the text in the same buffer, so a loaded macro and a recorded one can't
// exist side by side. The dialogs share DialogState, which has to be set before they open.
[[maybe_unused]] static const char Version[] = "@(#)keymacro.cpp version=1";

// Set by StartPlaying and cleared at the end of the text, by a second play command or by
// FreeKeyMacro. While it is set nothing is recorded, so replayed commands don't enter the buffer
// again.
int KeyMacroPlaying;
int KeyMacroRecording;

namespace {

struct KeyMacroState {
    char* Buffer;        // KEY_MACRO_BLOCK_SIZE bytes, null until first used
    int Used;            // bytes of text
    int ReadPosition;    // of playback
    int Repeats;         // plays left, this one included
    int LastKind;        // -1 none, 0 command, 1 typed insert, 2 typed overwrite
    int LastLineStart;
    // Set when a recording is started or stopped and when a file is read; LoadKeyMacroByName
    // clears it for a null name. SaveKeyMacroIfChanged writes nothing while it is 0.
    int ChangedSinceStart;
};
KeyMacroState Macro{nullptr, 0, 0, 0, -1, 0, 0};

const char* CurrentName = "";

bool EnsureBuffer()
{
    if (Macro.Buffer) return true;
    Macro.Buffer = static_cast<char*>(std::calloc(1, KEY_MACRO_BLOCK_SIZE));
    if (!Macro.Buffer) {
        LOG_ERROR("%d", KEY_MACRO_BLOCK_SIZE);
        return false;
    }
    Macro.Used = 0;
    return true;
}

// Has no bounds test: the caller must have made sure of the room, as RecordKeyMacroLine does with
// its limit check.
void Append(const char* text, int length)
{
    std::memcpy(Macro.Buffer + Macro.Used, text, size_t(length));
    Macro.Used += length;
}

// Replays of the commands that record their own arguments.
typedef void (*ReplayRoutine)(Document* doc, const char* line);

void ReplayMode(Document* doc, const char* line) { ApplyModeArgument(doc, line); }
void ReplayMacro(Document*, const char* line)
{
    const char* spec = line + 5;
    while (*spec == ' ' || *spec == '\t') spec++;
    RunMacroSpec(spec);
}

// One command whose macro line carries arguments. PlayKeyMacroStep compares Name only with the
// start of the line and takes the first row that fits; an empty Name ends the table.
struct ArgumentCommandRow {
    char Name[20];
    ReplayRoutine Replay;
    bool NeedsDocument;
};

// Longer names stand before their prefixes.
constexpr ArgumentCommandRow ArgumentCommand[] = {
    {"SearchString", SearchStringFromKeyMacro, true},
    {"ReplaceString", ReplaceStringFromKeyMacro, true},
    {"MoveLineX", MoveLineArgument, true},
    {"MoveLine", MoveLineArgument, true},
    {"FileOpenVJ", ReplayFileOpen, false},
    {"FileOpenCommon", ReplayFileOpen, false},
    {"FileOpen2", ReplayFileOpen, false},
    {"FileOpen", ReplayFileOpen, false},
    {"ModePrint", ReplayMode, false},
    {"ModeReadOnly", ReplayMode, true},
    {"ModePageLine", ReplayMode, true},
    {"MACRO", ReplayMacro, false},
    {"", nullptr, false},
};

// A display toggle that needs a document (most of them) is not replayed
// without one.
bool ModeLineNeedsDocument(const char* line)
{
    // Takes the command name up to the first blank, so "ModePrint 1" is looked up as ModePrint. A
    // name that isn't found counts as needing a document and is then not replayed without one.
    char name[40];
    int n = 0;
    while (line[n] && line[n] != ' ' && line[n] != '\t' && n < int(sizeof name) - 1) {
        name[n] = line[n];
        n++;
    }
    name[n] = 0;
    int16_t row = CommandRowFromNameChecksum(name);
    return row < 0 || !(CommandTable[row].Flags & CMD_NO_DOCUMENT);
}

// Plays nothing itself. Callers check first that there is text; repeats is the total number of
// plays, so 1 plays once.
void StartPlaying(int repeats)
{
    Macro.Repeats = repeats;
    Macro.ReadPosition = 0;
    KeyMacroPlaying = 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Recording

void RecordKeyMacroLine(int kind, const char* format, ...)
{
    // Lines that arrive during playback or while a macro runs are dropped, so a replay is not
    // recorded a second time.
    if (!KeyMacroRecording || KeyMacroPlaying || MacroRunning || !Macro.Buffer || !format) return;
    char text[KEY_MACRO_PLAY_LINE_SIZE];
    va_list args;
    va_start(args, format);
    int formatted = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (formatted < 0 || formatted >= int(sizeof text)) {
        // Cut, it would replay with the wrong argument.
        LOG_ERROR("%d %.40s", formatted, text);
        return;
    }
    // Commands whose names begin with Macro are never recorded.
    if (std::strncmp(text, "Macro", 5) == 0) return;
    int length = int(std::strlen(text));
    // The 20 spare bytes cover the two-byte mark and the CR LF added below, so Append can't pass
    // the limit. At the limit the recording stops and keeps what it has; the line that didn't fit
    // is dropped whole.
    if (length + Macro.Used + 20 >= KEY_MACRO_MAX_FILE) {
        ShowMousePointer(1);
        MessageDialogPrintf("キーマクロの登録", MD_OK | MD_ESCAPE | MD_ICON, 416, "%s",
                            "これ以上のキー操作は登録できません");
        StopKeyMacroRecording();
        return;
    }
    // Empty typed text stands for one NUL character, which a text line couldn't hold. With kind
    // set to 0 it is written like a command, and typed text after it starts a new line instead of
    // joining the mark.
    if ((kind == 1 || kind == 2) && length == 0) {
        std::strcpy(text, kind == 1 ? "!I" : "!O");
        length = 2;
        kind = 0;
    }
    if (kind == 1 || kind == 2) {
        // The count takes in the mark and the CR LF. The line "_Iabc" uses 7 bytes with its line
        // end, so up to 57 more bytes join it (7 + 57 = 64), while 58 start a new line. A command
        // recorded in between sets LastKind to 0 and so ends the joining.
        if (Macro.LastKind == kind && Macro.Used - Macro.LastLineStart + length <= 64) {
            Macro.Used -= 2;  // the line end moves behind the new text
            Append(text, length);
            Append("\r\n", 2);
            return;
        }
        Macro.LastLineStart = Macro.Used;
        Append(kind == 1 ? "_I" : "_O", 2);
    } else {
        Macro.LastLineStart = Macro.Used;
    }
    Append(text, length);
    Append("\r\n", 2);
    Macro.LastKind = kind;
}

void RecordTypedText(int kind, const char* text, int length)
{
    if (!KeyMacroRecording || !text) return;
    // A NUL character is a line of its own; long text goes in pieces that
    // fit a line, never splitting a character.
    while (length > 0) {
        if (!text[0]) {
            RecordKeyMacroLine(kind, "%s", "");
            text++;
            length--;
            continue;
        }
        // n grows by whole characters, so it can end at 501 when a two-byte character starts at
        // offset 499. With the mark that is 503 bytes, still within a line the player takes.
        int n = 0;
        while (n < length && text[n] && n < 500) n += IsDBCSLeadByte(uint8_t(text[n])) && n + 1 < length ? 2 : 1;
        RecordKeyMacroLine(kind, "%.*s", n, text);
        text += n;
        length -= n;
    }
}

const char* CurrentCommandName() { return CurrentName; }

void BeginCommandRecording(int row)
{
    CurrentName = "";
    if (row >= 0 && row < COMMAND_COUNT && (CommandTable[row].Flags & CMD_SELF_RECORDING))
        CurrentName = CommandNameFromRow(row);
}

// Ordinary commands are written at once by name. A self-recording one only leaves its name in
// CurrentName, because its line carries arguments that this routine doesn't have.
void RecordCommandInKeyMacro(int row)
{
    if (!KeyMacroRecording || row < 0 || row >= COMMAND_COUNT) return;
    if (CommandTable[row].Flags & CMD_SELF_RECORDING) {
        CurrentName = CommandNameFromRow(row);
        return;
    }
    RecordKeyMacroLine(0, "%s", CommandNameFromRow(row));
}

// Keeps the text, so the macro can be played or saved afterwards. When nothing was recorded, the
// status message is just cleared.
void StopKeyMacroRecording()
{
    if (!KeyMacroRecording) return;
    KeyMacroRecording = 0;
    if (Macro.Used) SetStatusMessage("キーマクロ記録終了");
    else ClearStatusMessage();
}

int KeyMacroExists() { return Macro.Buffer && Macro.Used > 0; }

void FreeKeyMacro()
{
    std::free(Macro.Buffer);
    Macro.Buffer = nullptr;
    Macro.Used = 0;
    KeyMacroPlaying = 0;
    KeyMacroRecording = 0;
}

// The text need not end with a NUL: after a short file is read over a longer text, old bytes still
// follow it. Go by length. The pointer is valid until FreeKeyMacro or KeyMacroStart frees the
// block.
const char* KeyMacroText(int* length)
{
    if (length) *length = Macro.Buffer ? Macro.Used : 0;
    return Macro.Buffer ? Macro.Buffer : "";
}

// ---------------------------------------------------------------------------
// Playing

int ReadKeyMacroLine(char* out, int size)
{
    // The result is the length of the next playable line. 0 has two meanings: at the end of
    // playback KeyMacroPlaying is cleared as well, while an empty line gives 0 with it still set.
    out[0] = 0;
    if (!Macro.Buffer || size < 2) return 0;
    for (;;) {
        if (Macro.ReadPosition >= Macro.Used) {
            // Repeats still counts the pass just finished. With 2, the first end leaves 1 and goes
            // back to the start; the second leaves 0 and stops.
            if (--Macro.Repeats > 0 && Macro.Used > 0) {
                Macro.ReadPosition = 0;
            } else {
                KeyMacroPlaying = 0;
                return 0;
            }
        }
        const char* start = Macro.Buffer + Macro.ReadPosition;
        const char* cr = static_cast<const char*>(std::memchr(start, '\r', size_t(Macro.Used - Macro.ReadPosition)));
        if (!cr) {
            // A last line without its line end is not played.
            KeyMacroPlaying = 0;
            return 0;
        }
        int length = int(cr - start);
        // The position moves past the CR before the line is judged, so a skipped line isn't read
        // again. The LF after it is optional.
        Macro.ReadPosition += length + 1;
        if (Macro.ReadPosition < Macro.Used && Macro.Buffer[Macro.ReadPosition] == '\n') Macro.ReadPosition++;
        if (length >= size) {
            LOG_ERROR("%d %.40s", length, start);
            continue;
        }
        if (length > 0 && start[0] == ';') continue;
        std::memcpy(out, start, size_t(length));
        out[length] = 0;
        return length;
    }
}

// Tries three forms in order: typed text, a table command with arguments, a bare command name. It
// returns 1 for a line that was used up, even when the name was unknown or there was no document
// to work on, and 0 only when ReadKeyMacroLine gave 0.
int16_t PlayKeyMacroStep(HWND window)
{
    char line[KEY_MACRO_PLAY_LINE_SIZE];
    int length = ReadKeyMacroLine(line, sizeof line);
    if (length == 0) return 0;
    if (line[0] == '_' || line[0] == '!') {
        ExecuteCommandRow(window, INPUT_SELECT_AND_CLAMP, -1);
        Document* doc = CurrentDocument;
        if (!doc) return 1;
        KeepCursorInView(doc);
        if (CommonSettings.ReplaceSel) DeleteSelectionBeforeTyping(doc);
        bool overwrite = line[1] == 'O';
        if (line[0] == '_') {
            if (overwrite) OverwriteStringForced(doc, line + 2, int16_t(length - 2), true);
            else InsertStringForced(doc, line + 2, int16_t(length - 2), true);
        } else {
            // Length 1 with an empty string hands over the literal's own terminator, which is the
            // NUL character to be typed.
            if (overwrite) OverwriteStringForced(doc, "", 1, true);
            else InsertStringForced(doc, "", 1, true);
        }
        ExecuteInput(window, 0, INPUT_AFTER_CHANGE);
        return 1;
    }
    for (const ArgumentCommandRow* a = ArgumentCommand; a->Name[0]; a++) {
        size_t n = std::strlen(a->Name);
        if (std::strncmp(line, a->Name, n) != 0) continue;
        ExecuteCommandRow(window, INPUT_SELECT_AND_CLAMP, -1);
        Document* doc = CurrentDocument;
        if (doc) KeepCursorInView(doc);
        // Several command names can begin with ModePrint, so its row says false and the full name
        // on the line is looked up instead. A line that needs a document is used up without effect
        // when there is none.
        bool needs = a->NeedsDocument || (a->Replay == ReplayMode && ModeLineNeedsDocument(line));
        if (doc || !needs) a->Replay(doc, line);
        // The replayed command may have closed the window, so the handle is tested before it is
        // used again.
        if (window && IsWindow(window)) ExecuteInput(window, 0, INPUT_AFTER_CHANGE);
        return 1;
    }
    int16_t row = CommandRowFromNameChecksum(line);
    if (row >= 0) ExecuteCommandRow(window, INPUT_KEY_MACRO_STEP, row);
    return 1;
}

// ---------------------------------------------------------------------------
// Files

void MakeKeyMacroPath(const char* name, char* path, int size)
{
    // The extension test ignores case: "abc.vkm" stays as it is, and "abc" becomes "abc.VKM". The
    // program directory is put in front either way.
    size_t n = std::strlen(name);
    bool hasExtension = n >= 4 && lstrcmpi(name + n - 4, ".VKM") == 0;
    std::snprintf(path, size_t(size), "%s/%s%s", GetProgramDirectory(), name, hasExtension ? "" : ".VKM");
}

// Returns 0 on success, 2 for a file that is too large and 1 for other failures. A file that can't
// be opened or is too large leaves the old text alone; a short read leaves the macro empty. An
// empty file succeeds, so callers still ask KeyMacroExists before playing.
int ReadKeyMacroFile(const char* path)
{
    HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR) return 1;
    LONG size = FileLength(file);
    if (size >= KEY_MACRO_MAX_FILE) {
        _lclose(file);
        return 2;
    }
    if (size < 0 || !EnsureBuffer()) {
        _lclose(file);
        return 1;
    }
    UINT got = _lread(file, Macro.Buffer, UINT(size));
    _lclose(file);
    Macro.ChangedSinceStart = 1;
    Macro.LastKind = -1;
    if (got != UINT(size)) {
        Macro.Used = 0;
        return 1;
    }
    Macro.Used = int(size);
    return 0;
}

int WriteKeyMacroFile(const char* path, const char* comment)
{
    HFILE file = _lcreat(path, 0);
    if (file == HFILE_ERROR) {
        LOG_ERROR("%s %u", path, GetDosError());
        return 0;
    }
    bool ok = true;
    if (comment && comment[0]) {
        char line[KEY_MACRO_PLAY_LINE_SIZE];
        int n = std::snprintf(line, sizeof line, ";%s\r\n", comment);
        // snprintf returns the length the text would have had, so for a cut comment the count is
        // brought back to the bytes really in line.
        if (n >= int(sizeof line)) n = int(sizeof line) - 1;
        ok = _lwrite(file, line, UINT(n)) == UINT(n);
    }
    int used = Macro.Buffer ? Macro.Used : 0;
    if (ok && used) ok = _lwrite(file, Macro.Buffer, UINT(used)) == UINT(used);
    if (_lclose(file) == HFILE_ERROR) ok = false;
    return ok ? 1 : 0;
}

// Refuses with 1 while recording or playing, because both work in the buffer that the read would
// overwrite.
int LoadKeyMacroFile(const char* path)
{
    if (KeyMacroRecording || KeyMacroPlaying) return 1;
    return ReadKeyMacroFile(path);
}

int LoadKeyMacroByName(const char* name)
{
    if (!name) {
        Macro.ChangedSinceStart = 0;
        return 0;
    }
    if (!EnsureBuffer()) return 3;
    char path[PATH_SIZE + 8];
    MakeKeyMacroPath(name, path, sizeof path);
    return ReadKeyMacroFile(path);
}

// Passes no comment: lines beginning with ";" that came with a file are still in the buffer and
// are written with it.
void SaveKeyMacroIfChanged(const char* name)
{
    if (!Macro.ChangedSinceStart || !name) return;
    char path[PATH_SIZE + 8];
    MakeKeyMacroPath(name, path, sizeof path);
    WriteKeyMacroFile(path, nullptr);
}

// Replaces the macro that was in the buffer. A failed load sets CommandErrorFlag; a call during
// recording or playing does nothing and sets no flag.
void RunKeyMacroByName(const char* name)
{
    if (!name || KeyMacroRecording || KeyMacroPlaying) return;
    if (LoadKeyMacroByName(name) != 0) {
        CommandErrorFlag = 1;
        return;
    }
    if (KeyMacroExists()) StartPlaying(1);
}

namespace {

// The first size - 1 bytes of a file, NUL-terminated (empty when unreadable).
void ReadFileStart(const char* path, char* out, int size)
{
    out[0] = 0;
    HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR) return;
    UINT got = _lread(file, out, UINT(size - 1));
    // _lread reports failure as HFILE_ERROR, which as an unsigned count would put the terminator
    // far outside out.
    if (got == UINT(HFILE_ERROR)) got = 0;
    out[got] = 0;
    _lclose(file);
}

}  // namespace

// Fills list and returns the count, stopping at KEY_MACRO_LIST_MAX files. Items points at Text
// inside the same structure, so the list must stay at its address while its Items are in use.
int ListKeyMacroFiles(KeyMacroList* list)
{
    list->Count = 0;
    char pattern[PATH_SIZE + 8];
    std::snprintf(pattern, sizeof pattern, "%s/*.VKM", GetProgramDirectory());
    find_t found{};
    for (unsigned r = _dos_findfirst(pattern, 0, &found); r == 0 && list->Count < KEY_MACRO_LIST_MAX;
         r = _dos_findnext(&found)) {
        if (found.attrib & 0x18) continue;  // directories and volume labels
        KeyMacroListEntry& entry = list->Entries[list->Count];
        StrCopyN(entry.Name, found.name, sizeof entry.Name);
        if (char* dot = std::strrchr(entry.Name, '.')) *dot = 0;
        // The first line of the file, tabs as blanks, up to a control code.
        char path[PATH_SIZE + 8];
        std::snprintf(path, sizeof path, "%s/%s", GetProgramDirectory(), found.name);
        char first[256];
        ReadFileStart(path, first, sizeof first);
        int n = 0;
        for (; first[n] && n < 80; n++) {
            if (first[n] == '\t') first[n] = ' ';
            else if (uint8_t(first[n]) < 0x20) break;
        }
        first[n] = 0;
        StrTruncateDbcs(first, n);
        char text[sizeof entry.Text];
        std::snprintf(text, sizeof text, "%-8s  %s", entry.Name, first);
        std::memcpy(entry.Text, text, sizeof text);
        list->Items[list->Count] = entry.Text;
        list->Count++;
    }
    _dos_findclose(&found);
    return list->Count;
}

// ---------------------------------------------------------------------------
// Dialogs

namespace {

// The load dialog (218) and the save dialog (219) share the list.
struct MacroDialogState {
    KeyMacroList* List;
    HWND Target;       // the load dialog writes the chosen name here; 0 loads
    HWND LastFocus;    // the control whose help line is shown
    int Count;         // for dialog 263
};
// One instance serves all three dialogs, so only one of them can be open at a time. The routine
// that opens the load or save dialog sets List first and clears it before the list is freed.
MacroDialogState DialogState;

void FillMacroList(HWND dialog, int listId)
{
    ListKeyMacroFiles(DialogState.List);
    ListBoxState s{};
    s.MaxMarked = -1;
    s.Count = int16_t(DialogState.List->Count);
    s.Items = DialogState.List->Items;
    s.Columns = 1;
    s.Rows = -1;
    s.Margin = 2;
    s.ColumnWidth = 92;
    SetListBoxState(GetDlgItem(dialog, listId), &s);
    InvalidateRect(GetDlgItem(dialog, listId), nullptr, TRUE);
}

// -1 stands for an empty list or no valid choice, so test the result before indexing Entries.
int CurrentEntry(HWND dialog, int listId)
{
    ListBoxState s{};
    if (!GetListBoxState(GetDlgItem(dialog, listId), &s) || s.Count <= 0) return -1;
    return s.Current >= 0 && s.Current < s.Count ? s.Current : -1;
}

void MacroPath(int index, char* path, int size)
{
    MakeKeyMacroPath(DialogState.List->Entries[index].Name, path, size);
}

void LoadFailureBox(HWND dialog, int code, const char* path)
{
    char text[PATH_SIZE + 160];
    if (code == 2) {
        std::snprintf(text, sizeof text, "%s", "キーマクロファイルが大きすぎます");
    } else {
        char error[128];
        GetDosErrorText(0, error);
        std::snprintf(text, sizeof text, "%s\n%s", path, error);
    }
    SystemMessageBox(dialog, text, "キーマクロの読み込み", MB_OK | MB_ICONEXCLAMATION);
}

// Works in two ways. With Target set it hides the run and delete buttons and only writes the
// chosen file name into that window; otherwise it reads the file into the macro buffer. A failed
// read shows a box and keeps the dialog open for another choice.
BOOL LoadDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        SetProductCaption(dialog);
        SetItemFixedFont(dialog, IDC_KEY_MACRO_LOAD_LIST);
        FillMacroList(dialog, IDC_KEY_MACRO_LOAD_LIST);
        if (DialogState.Target) {
            ShowWindow(GetDlgItem(dialog, IDC_KEY_MACRO_LOAD_RUN), SW_HIDE);
            ShowWindow(GetDlgItem(dialog, IDC_KEY_MACRO_DELETE), SW_HIDE);
            SetDlgItemText(dialog, IDOK, "挿入");
        }
        SetFocus(GetDlgItem(dialog, IDC_KEY_MACRO_LOAD_LIST));
        return FALSE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        int index = CurrentEntry(dialog, IDC_KEY_MACRO_LOAD_LIST);
        if (id == IDC_KEY_MACRO_DELETE && index >= 0) {
            const char* name = DialogState.List->Entries[index].Name;
            if (MessageDialogPrintfOwner(dialog, "キーマクロの削除", MD_YES | MD_NO | MD_ESCAPE | MD_ICON, 0,
                                         "%s\n削除します\nよろしいですか？", name) == IDYES) {
                char path[PATH_SIZE + 8];
                MacroPath(index, path, sizeof path);
                FileDeleteForce(path);
                FillMacroList(dialog, IDC_KEY_MACRO_LOAD_LIST);
            }
            return TRUE;
        }
        if (id != IDOK && id != IDC_KEY_MACRO_LOAD_RUN) return FALSE;
        if (index < 0) {
            BeepUnlessMuted();
            return TRUE;
        }
        if (DialogState.Target) {
            char text[24];
            std::snprintf(text, sizeof text, "%s.VKM", DialogState.List->Entries[index].Name);
            SetWindowText(DialogState.Target, text);
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (!EnsureBuffer()) return TRUE;
        char path[PATH_SIZE + 8];
        MacroPath(index, path, sizeof path);
        int r = ReadKeyMacroFile(path);
        if (r != 0) {
            LoadFailureBox(dialog, r, path);
            return TRUE;
        }
        EndDialog(dialog, 1);
        // The list is still valid here: EndDialog only asks the dialog to close, and
        // ChooseKeyMacroDialog frees the list after RunDialogParam returns. Without an active
        // document window the run button just loads.
        if (id == IDC_KEY_MACRO_LOAD_RUN && ActiveDocumentWindow) {
            if (KeyMacroExists()) StartPlaying(1);
        } else {
            SetStatusMessageF("キーマクロ %s を読み込みました", DialogState.List->Entries[index].Name);
        }
        return TRUE;
    }
    }
    return FALSE;
}

constexpr struct {
    int Id;
    const char* Text;
} SaveHelpLines[] = {
    {IDC_KEY_MACRO_SAVE_NAME, "保存するファイル名を８文字以内で入力してください"},
    {IDC_KEY_MACRO_SAVE_COMMENT, "コメントを入力してください"},
    {IDC_KEY_MACRO_SAVE_LIST, "リターンを押すとファイル名・コメントを上にコピーします"},
    {IDOK, "ディスクに保存します"},
};

// The help line of the control that has the focus, when it changed.
void ShowFocusHelp(HWND dialog)
{
    // LastFocus saves the timer from writing the same text ten times a second.
    HWND focus = GetFocus();
    if (focus == DialogState.LastFocus) return;
    DialogState.LastFocus = focus;
    const char* text = "";
    for (const auto& h : SaveHelpLines)
        if (focus && focus == GetDlgItem(dialog, h.Id)) text = h.Text;
    SetDlgItemText(dialog, IDC_DIALOG_STATUSBAR, text);
}

// 1 when the name is a plain file name of at most 8 characters.
bool IsValidMacroName(const char* name)
{
    // The 8 counts bytes, so four two-byte characters fill a name. Refusing the dot means that
    // MakeKeyMacroPath adds the extension to each name that passes.
    if (!name[0] || std::strlen(name) > 8) return false;
    for (const char* p = name; *p; p++)
        if (*p == '*' || *p == '?' || *p == '/' || *p == '\\' || *p == '.' || *p == ':' || uint8_t(*p) <= 0x20)
            return false;
    return true;
}

BOOL SaveDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        SetProductCaption(dialog);
        SendDlgItemMessage(dialog, IDC_KEY_MACRO_SAVE_NAME, EM_LIMITTEXT, 8, 0);
        SendDlgItemMessage(dialog, IDC_KEY_MACRO_SAVE_COMMENT, EM_LIMITTEXT, 60, 0);
        SetItemFixedFont(dialog, IDC_KEY_MACRO_SAVE_LIST);
        FillMacroList(dialog, IDC_KEY_MACRO_SAVE_LIST);
        EnableWindow(GetDlgItem(dialog, IDC_KEY_MACRO_SAVE_LIST), DialogState.List->Count > 0);
        DialogState.LastFocus = 0;
        SetFocus(GetDlgItem(dialog, IDC_KEY_MACRO_SAVE_NAME));
        ShowFocusHelp(dialog);
        // The focus moves by keys the dialog manager handles itself: the
        // help line follows it on a short timer.
        SetTimer(dialog, 1, 100, nullptr);
        return FALSE;
    case WM_TIMER:
        ShowFocusHelp(dialog);
        return TRUE;
    case WM_DESTROY:
        KillTimer(dialog, 1);
        return FALSE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        ShowFocusHelp(dialog);
        if (id == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (id != IDOK) return FALSE;
        HWND list = GetDlgItem(dialog, IDC_KEY_MACRO_SAVE_LIST);
        // Enter in the list arrives as IDOK too. With the focus there it copies the entry's name
        // and comment into the fields and doesn't save; the focus then moves to the name, so the
        // next Enter saves.
        if (GetFocus() == list) {
            int index = CurrentEntry(dialog, IDC_KEY_MACRO_SAVE_LIST);
            if (index < 0) return TRUE;
            SetDlgItemText(dialog, IDC_KEY_MACRO_SAVE_NAME, DialogState.List->Entries[index].Name);
            char path[PATH_SIZE + 8];
            MacroPath(index, path, sizeof path);
            char first[128];
            ReadFileStart(path, first, sizeof first);
            const char* comment = "";
            if (first[0] == ';') {
                first[std::strcspn(first, "\r\n")] = 0;
                comment = first + 1;
            }
            SetDlgItemText(dialog, IDC_KEY_MACRO_SAVE_COMMENT, comment);
            SetFocus(GetDlgItem(dialog, IDC_KEY_MACRO_SAVE_NAME));
            return TRUE;
        }
        char name[16] = "";
        char comment[72] = "";
        // The sizes 9 and 61 include the terminator and so match the field limits of 8 and 60 set
        // in WM_INITDIALOG.
        GetDlgItemText(dialog, IDC_KEY_MACRO_SAVE_NAME, name, 9);
        GetDlgItemText(dialog, IDC_KEY_MACRO_SAVE_COMMENT, comment, 61);
        if (!name[0]) {
            BeepUnlessMuted();
            return TRUE;
        }
        char path[PATH_SIZE + 8];
        MakeKeyMacroPath(name, path, sizeof path);
        if (!IsValidMacroName(name) || IsInvalidDosPath(path)) {
            SystemMessageBox(dialog, "パスまたはファイル名が不正です", "キーマクロの保存", MB_OK | MB_ICONEXCLAMATION);
            return TRUE;
        }
        OFSTRUCT of{};
        if (OpenFile(path, &of, OF_EXIST) != HFILE_ERROR &&
            MessageDialogPrintfOwner(dialog, "キーマクロの保存", MD_YES | MD_NO | MD_ESCAPE | MD_ICON, 417,
                                     "%s はすでに存在します\n既存キーマクロを置き換えますが?", path) != IDYES)
            return TRUE;
        if (!WriteKeyMacroFile(path, comment)) {
            char error[128];
            GetDosErrorText(0, error);
            char text[PATH_SIZE + 160];
            std::snprintf(text, sizeof text, "%s\n%s", path, error);
            SystemMessageBox(dialog, text, "キーマクロの保存", MB_OK | MB_ICONEXCLAMATION);
            return TRUE;
        }
        EndDialog(dialog, 1);
        SetStatusMessageF("キーマクロ %s を保存しました", name);
        return TRUE;
    }
    }
    return FALSE;
}

BOOL CountDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        SetProductCaption(dialog);
        SendDlgItemMessage(dialog, IDC_KEY_MACRO_COUNT, EM_LIMITTEXT, 3, 0);
        SetDlgItemText(dialog, IDC_KEY_MACRO_COUNT, "2");
        SendDlgItemMessage(dialog, IDC_KEY_MACRO_COUNT, EM_SETSEL, 0, -1);
        SetFocus(GetDlgItem(dialog, IDC_KEY_MACRO_COUNT));
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            char text[8] = "";
            GetDlgItemText(dialog, IDC_KEY_MACRO_COUNT, text, 4);
            // atoi gives 0 for text that is no number, and KeyMacroExecN takes 0 or less as no
            // playback. The three-character field keeps the count at 999 or below.
            DialogState.Count = std::atoi(text);
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

KeyMacroList* NewList()
{
    return static_cast<KeyMacroList*>(std::calloc(1, sizeof(KeyMacroList)));
}

}  // namespace

// Returns 1 when a macro was loaded or its name written to target, and 0 on cancel, without files
// or without memory. The files are counted before the dialog opens, so the user gets a beep
// instead of an empty list.
int ChooseKeyMacroDialog(HWND owner, HWND target)
{
    KeyMacroList* list = NewList();
    if (!list) {
        LOG_ERROR0();
        return 0;
    }
    if (ListKeyMacroFiles(list) == 0) {
        std::free(list);
        BeepUnlessMuted();
        if (target) SetStatusMessage("キーマクロは１つもありません");
        return 0;
    }
    DialogState = MacroDialogState{list, target, 0, 0};
    ShowMousePointer(1);
    int r = RunDialogParam(LoadDlgProc, IDD_KEY_MACRO_LOAD, owner ? owner : FrameWindow, 0);
    DialogState.List = nullptr;
    std::free(list);
    return r;
}

// ---------------------------------------------------------------------------
// Commands

void KeyMacroStart(Document*)
{
    // The command is a toggle: a second call ends the recording and keeps the text.
    Macro.ChangedSinceStart = 1;
    Macro.LastKind = -1;
    Macro.LastLineStart = 0;
    if (KeyMacroRecording) {
        StopKeyMacroRecording();
        return;
    }
    // The old macro is given up before the new recording starts. When the allocation fails,
    // recording stays off and KeyMacroExists reports no macro.
    std::free(Macro.Buffer);
    Macro.Buffer = nullptr;
    if (!EnsureBuffer()) return;
    KeyMacroRecording = 1;
    Macro.Used = 0;
    SetStatusMessage("キーマクロ記録開始");
    SetPositionPaneText("ｷｰﾏｸﾛ");
}

// During playback the same command stops it; the text stays, and the next call starts again from
// the first line.
void KeyMacroExec(Document*)
{
    if (KeyMacroRecording) return;
    if (KeyMacroPlaying) {
        KeyMacroPlaying = 0;
        return;
    }
    if (!KeyMacroExists()) return;
    StartPlaying(1);
}

void KeyMacroExecN(Document*)
{
    if (KeyMacroRecording || !KeyMacroExists()) return;
    if (KeyMacroPlaying) {
        KeyMacroPlaying = 0;
        return;
    }
    DialogState.Count = 0;
    ShowMousePointer(1);
    // A count of 3 plays the text three times in all; cancel, 0 or a negative number plays
    // nothing.
    if (RunDialogParam(CountDlgProc, IDD_KEY_MACRO_COUNT, FrameWindow, 0) != 1 || DialogState.Count <= 0) return;
    StartPlaying(DialogState.Count);
}

void KeyMacroLoad(Document*) { ChooseKeyMacroDialog(FrameWindow, 0); }

void KeyMacroSave(Document*)
{
    if (!KeyMacroExists()) return;
    KeyMacroList* list = NewList();
    if (!list) {
        LOG_ERROR0();
        return;
    }
    // WM_INITDIALOG fills the list through DialogState, so it has to be set before the dialog
    // runs, and the list is freed only after the dialog has returned.
    DialogState = MacroDialogState{list, 0, 0, 0};
    ShowMousePointer(1);
    RunDialogParam(SaveDlgProc, IDD_KEY_MACRO_SAVE, FrameWindow, 0);
    DialogState.List = nullptr;
    std::free(list);
}
