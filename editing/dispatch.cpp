// The input dispatcher: every key, character, command id and internal event
// reaches the commands here.  Keeps the current document, the snapshot of
// its record taken before each command, the one-entry look-up caches, the
// two-stroke prefix state and the record that Repeat replays.
#include "editing/commands.h"
#include "editing/services.h"

#include <cstdlib>
#include <utility>
#include <cstring>

#include "common/wstr.h"
#include "display/services.h"
#include "editing/caret.h"
#include "editing/ime.h"
#include "editing/insert.h"
#include "editing/keymacro.h"
#include "editing/keys.h"
#include "editing/view.h"
#include "macrohost/services.h"
#include "search/services.h"
#include "shell/services.h"
#include "textstore/edit.h"
#include "textstore/errorlog.h"
#include "textstore/settings.h"
#include "textstore/trace.h"
#include "textstore/undo.h"
#include "textstore/winutil.h"

// Turns each input into a command run on the document behind a window. ExecuteInput wraps
// ExecuteInputCore, which sorts inputs by kind; DispatchVirtualKey and DispatchCharacter look keys
// up in KeyTable and CharTable and pass the binding to RunBinding. Commands end in
// ExecuteCommandRow, which resolves the window to a document, checks that the command is enabled,
// runs its handler and refreshes the caret. CurrentDocument carries the chosen document between
// these steps, so a call with INPUT_SELECT and row -1 comes before code that relies on it.
// Handlers can re-enter through ExecuteInput, as Repeat does.
[[maybe_unused]] static const char Version[] = "@(#)dispatch.cpp version=1";

// Set by ExecuteCommandRow and cleared near the end of ExecuteInputCore; inputs that return early,
// such as the selecting kinds, leave it set for their caller.
Document* CurrentDocument;
int CommandErrorFlag;
int CloseRequested;
int MacroStatusShown;
RepeatRecord LastInput = {0xFF, 0, 0, 0, 0, 0, 0, 0};
// LastInput as it was before the input being dispatched. It is put back when no binding is found
// and after plain typing, and Repeat reads it because its own key has already overwritten
// LastInput.
static RepeatRecord LastInputBackup = {0xFF, 0, 0, 0, 0, 0, 0, 0};
// Nonzero while Repeat replays: the Kind of the record, or -1 when that Kind is 0. Dispatch then
// takes the modifiers from the record instead of the keyboard.
int Repeating;
// Asks for the caret, position pane and repaint work after a command. ExecuteInput saves and
// restores it, so a nested input cannot change the outer one's request.
int ViewUpkeepPending;
int16_t InputShift, InputCtrl, InputAlt;

// A byte copy of the Document record, so pointers in it still lead to the live data, not to
// copies. Null until the first successful TakeSnapshot.
static Document* CommandSnapshot;

namespace {

struct PrefixState {
    int Pending;
    uint8_t First;
    uint16_t Modifiers;
    uint8_t Second;   // the second key of the binding being run
    int ImeWasOpen;
};
PrefixState Prefix;

// A miss is cached too, as Index -1 with Valid set, so a repeated unbound key does not scan the
// table again.
struct KeyCache {
    int Valid;
    unsigned Code;
    int Index;
};
KeyCache VirtualKeyCache;

struct CharCache {
    int Valid;
    uint8_t First, Second;
    uint16_t Modifiers;
    int Index;
    int Candidate;
};
CharCache CharacterCache;

struct HandlerCache {
    CommandHandler Handler;
    int Row;
};
HandlerCache LastHandler = {nullptr, -1};

bool FrameGone() { return FrameWindow && !IsWindow(FrameWindow); }

// Clears Pending but leaves First, Second and Modifiers, so GetPendingPrefix can still tell a
// running command which keys started it. Does nothing without a pending prefix; the IME is
// reopened only if it was open when the prefix began and there is a document.
void CancelPrefix(Document* doc)
{
    if (!Prefix.Pending) return;
    Prefix.Pending = 0;
    if (Prefix.ImeWasOpen && doc) SetDocumentImeOpen(doc, 1);
}

// Allocates the buffer once and reuses it. If the allocation fails the snapshot stays null and the
// next command tries again, so users of GetCommandSnapshot must expect null.
void TakeSnapshot(Document* doc)
{
    if (!CommandSnapshot) {
        CommandSnapshot = static_cast<Document*>(calloc(1, sizeof(Document)));
        if (!CommandSnapshot) return;
    }
    memcpy(static_cast<void*>(CommandSnapshot), doc, sizeof(Document));
}

void ReadKeyStates()
{
    // GetKeyState returns a negative value while the key is down.
    InputShift = GetKeyState(0x10) < 0;
    InputCtrl = GetKeyState(0x11) < 0;
    InputAlt = GetKeyState(0x12) < 0;
}

void KeyStatesFromRecord()
{
    InputShift = LastInput.Shift;
    InputCtrl = LastInput.Ctrl;
    InputAlt = LastInput.Alt;
}

void RecordKeyStates()
{
    LastInput.Shift = InputShift;
    LastInput.Ctrl = InputCtrl;
    LastInput.Alt = InputAlt;
}

// Inserts a key-bound string at the cursor of the window's document.
void InsertBoundString(HWND window, const char* text)
{
    // Row -1 with INPUT_SELECT runs no handler and takes no snapshot; it just makes the window's
    // document current.
    ExecuteCommandRow(window, INPUT_SELECT, -1);
    Document* doc = CurrentDocument;
    if (!doc) return;
    KeepCursorInView(doc);
    if (CommonSettings.ReplaceSel) DeleteSelectionBeforeTyping(doc);
    InsertExpansionText(doc, text, 0);
    doc->UndoContinue = 0;
}

// Runs what a binding says; 1 when something ran.
int16_t RunBinding(HWND window, uint16_t kindBits, const KeyTarget& target, int row, int inputKind)
{
    // The kind bits are tested in this order and the first match wins. With none set the binding
    // is a command, and the result is that of ExecuteCommandRow.
    if (kindBits & KEY_KIND_STRING) {
        InsertBoundString(window, target.Text);
        return 1;
    }
    if (kindBits & KEY_KIND_KEY_MACRO) {
        RunKeyMacroByName(target.Text);
        return 1;
    }
    if (kindBits & KEY_KIND_MACRO) {
        RunMacroSpec(target.Text);
        return 1;
    }
    return ExecuteCommandRow(window, inputKind, row);
}

// Scans KeyTable up to the entry whose Key is 0 and takes the first match, so an earlier binding
// hides a later one for the same code. Returns -1 for no match or no table.
int FindVirtualKey(unsigned code)
{
    if (VirtualKeyCache.Valid && VirtualKeyCache.Code == code) return VirtualKeyCache.Index;
    int found = -1;
    if (KeyTable)
        for (int i = 0; KeyTable[i].Key; i++)
            if ((KeyTable[i].Key & KEY_LOOKUP_MASK) == code) {
                found = i;
                break;
            }
    VirtualKeyCache = KeyCache{1, code, found};
    return found;
}

// The row for (first, second, modifiers); candidate is set when a binding
// starts with the key but wants another second key.
int FindCharacter(uint8_t first, uint8_t second, uint16_t modifiers, int* candidate)
{
    // The candidate flag is part of the cached answer, since a miss with a candidate starts a
    // prefix and a miss without one does not.
    if (CharacterCache.Valid && CharacterCache.First == first && CharacterCache.Second == second &&
        CharacterCache.Modifiers == modifiers) {
        *candidate = CharacterCache.Candidate;
        return CharacterCache.Index;
    }
    int found = -1;
    *candidate = 0;
    if (CharTable)
        for (int i = 0; CharTable[i].First; i++) {
            const CharKeyBinding& b = CharTable[i];
            if (b.First != first || (b.Modifiers & KEY_LOOKUP_MASK) != modifiers) continue;
            // A binding without a second key matches on the first alone. If the table holds K+B
            // and then K, a look-up of K with second 0 sets candidate on the first row and finds
            // the second; callers test the row first, so the single key wins.
            if (b.Second == 0 || (second && b.Second == second)) {
                found = i;
                break;
            }
            *candidate = 1;
        }
    CharacterCache = CharCache{1, first, second, modifiers, found, *candidate};
    return found;
}

// ExecuteCommandRow stores its row in LastHandler before calling this, so it gets that same row
// back even if a handler stands in several rows.
int RowOfHandler(CommandHandler handler)
{
    if (LastHandler.Handler == handler && LastHandler.Row >= 0) return LastHandler.Row;
    int row = CommandRowFromHandler(handler);
    LastHandler = HandlerCache{handler, row};
    return row;
}

// Exchanges every per-window field of the record with the second view's
// copy (the window handles are exchanged by the caller).
void ExchangeViewFields(Document* doc, Document* view)
{
    // A field missing from this list stays shared by both views, so a new per-window field needs
    // its own swap here.
    std::swap(doc->TopRow, view->TopRow);
    std::swap(doc->CursorRow, view->CursorRow);
    std::swap(doc->ScreenHeight, view->ScreenHeight);
    std::swap(doc->ScreenRowsPartial, view->ScreenRowsPartial);
    std::swap(doc->ScreenWidth, view->ScreenWidth);
    std::swap(doc->CaretX, view->CaretX);
    std::swap(doc->CaretY, view->CaretY);
    std::swap(doc->CursorByte, view->CursorByte);
    std::swap(doc->CursorColumn, view->CursorColumn);
    std::swap(doc->RememberedColumn, view->RememberedColumn);
    std::swap(doc->XLeft, view->XLeft);
    std::swap(doc->RowThumbPos, view->RowThumbPos);
    std::swap(doc->ColumnThumbPos, view->ColumnThumbPos);
    std::swap(doc->ReadOnly, view->ReadOnly);
    std::swap(doc->Iconic, view->Iconic);
    std::swap(doc->SelectState, view->SelectState);
    std::swap(doc->OverWriteMode, view->OverWriteMode);
    std::swap(doc->LastChangedLine, view->LastChangedLine);
    std::swap(doc->JumpHistory, view->JumpHistory);
    std::swap(doc->SelectAnchor, view->SelectAnchor);
    std::swap(doc->WindowRect, view->WindowRect);
    std::swap(doc->CursorCharCode, view->CursorCharCode);
    std::swap(doc->NextCharCode, view->NextCharCode);
    std::swap(doc->SearchHighlight, view->SearchHighlight);
    std::swap(doc->BoxMode, view->BoxMode);
    std::swap(doc->CaretColumn, view->CaretColumn);
    std::swap(doc->XDisplay, view->XDisplay);
    std::swap(doc->ActivationCount, view->ActivationCount);
    std::swap(doc->SavedAnchorColumns, view->SavedAnchorColumns);
    std::swap(doc->CursorLineColumn, view->CursorLineColumn);
    std::swap(doc->WholeLines, view->WholeLines);
    std::swap(doc->RulerCursorColumn, view->RulerCursorColumn);
    std::swap(doc->VerticalExtent, view->VerticalExtent);
    std::swap(doc->IsSecondView, view->IsSecondView);
}

// Whether the keyboard types the character (not a letter or digit) with
// Shift.
bool IsShiftedCharacter(unsigned code)
{
    // OR with 0x20 folds upper case onto lower, so one range test covers both cases.
    if (code < 0x21 || code > 0x7E || (code >= '0' && code <= '9') || ((code | 0x20) >= 'a' && (code | 0x20) <= 'z'))
        return false;
    // VkKeyScan puts the virtual key in the low byte and the shift state in the high byte; 0x100
    // is Shift.
    UINT scan = VkKeyScan(code);
    return scan != 0xFFFF && (scan & 0x100);
}

}  // namespace

// Tries each candidate character and returns the first typed by this key with Shift alone, or 0.
// On a US layout '_' scans as 0x1BD, so key 0xBD gives 0x5F.
unsigned ShiftedCharacterOfKey(unsigned key)
{
    for (unsigned c = 0x21; c <= 0x7E; c++)
        if (IsShiftedCharacter(c) && VkKeyScan(c) == (0x100 | key)) return c;
    return 0;
}

// True for a complete binding and for the first key of a two-stroke one. The comparison is exact,
// while DispatchCharacter folds letters to upper case first, so pass letters in upper case to get
// the same answer.
int IsCharacterBound(uint8_t first, uint16_t modifiers)
{
    int candidate = 0;
    return FindCharacter(first, 0, modifiers, &candidate) >= 0 || candidate;
}

const Document* GetCommandSnapshot() { return CommandSnapshot; }

// Works because INPUT_SELECT returns from ExecuteInputCore before the point where CurrentDocument
// is cleared. Null without an active document window.
Document* MakeActiveDocumentCurrent()
{
    if (!ActiveDocumentWindow) return nullptr;
    ExecuteInput(ActiveDocumentWindow, 0, INPUT_SELECT);
    return CurrentDocument;
}

int IsKeyPrefixPending() { return Prefix.Pending; }

// Either pointer may be null. Second is set when a binding matches and goes back to 0 when a later
// input reaches the dispatch switch, so a command should read it before calling ExecuteInput.
void GetPendingPrefix(uint8_t* first, uint8_t* second)
{
    if (first) *first = Prefix.First;
    if (second) *second = Prefix.Second;
}

// Both caches hold indexes into KeyTable and CharTable, so they must be dropped whenever a table
// changes; otherwise an old index would be used on the new table.
void ResetKeyLookupCache()
{
    VirtualKeyCache.Valid = 0;
    CharacterCache.Valid = 0;
}

static int16_t ExecuteInputCore(HWND window, unsigned code, int kind);

int16_t ExecuteInput(HWND window, unsigned code, int kind)
{
    MacroStatusShown = 0;
    // A handler may call back in here. The nested input starts with no request of its own, and the
    // outer request is restored afterwards.
    int outerUpkeep = ViewUpkeepPending;
    ViewUpkeepPending = 0;
    int16_t result = ExecuteInputCore(window, code, kind);
    ViewUpkeepPending = outerUpkeep;
    return result;
}

static int16_t ExecuteInputCore(HWND window, unsigned code, int kind)
{
    // The selecting kinds and INPUT_AFTER_CHANGE are used in the middle of other work, so they
    // must not wipe a message already shown.
    if (kind != INPUT_SELECT_AND_CLAMP && kind != INPUT_AFTER_CHANGE && kind != INPUT_SELECT &&
        kind != INPUT_SELECT_NO_SCROLL)
        ClearStatusMessage();

    if (!AutoMacrosDisabled && !Prefix.Pending) {
        if (kind == INPUT_CHAR) {
            int c = int(code);
            // Ctrl with a letter is turned into its control code before the automatic macro sees
            // it: 'c' is 99, without bit 0x20 it is 67, less 64 it is 3.
            if (GetKeyState(0x11) < 0 && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
                c = (c & ~0x20) - 64;
            int r = RunAutoKey(c);
            // -1 means the key has been used up; any other value replaces the code that is
            // dispatched.
            if (r == -1) return 1;
            code = unsigned(r);
        } else if (kind == INPUT_KEY) {
            int r = RunAutoVKey(int(code));
            if (r == -1) return 1;
            code = unsigned(r);
        }
    }
    // Inputs that do not come from the keyboard, such as INPUT_COMMAND, run with no modifiers; the
    // two Dispatch functions fill these in for keys.
    InputShift = InputCtrl = InputAlt = 0;

    if (kind == INPUT_ACTIVATE) {
        ExecuteCommandRow(window, INPUT_SELECT, -1);
        CancelPrefix(CurrentDocument);
        ShowStatusMessageF(nullptr);
        UpdateStatusBar();
        return 0;
    }

    Prefix.Second = 0;
    Document* doc = nullptr;
    int16_t result = 0;
    bool toStatus = false;
    switch (kind) {
    case INPUT_KEY:
    case INPUT_SCROLL_KEY:
        // A virtual key that arrives while a prefix waits just cancels the prefix. It counts as
        // handled and its own binding does not run.
        if (Prefix.Pending) {
            ExecuteCommandRow(window, INPUT_SELECT, -1);
            CancelPrefix(CurrentDocument);
            doc = CurrentDocument;
            result = 1;
        } else {
            result = DispatchVirtualKey(window, code, kind, &doc);
        }
        break;
    case INPUT_CHAR:
        // Space is tried in KeyTable first and is treated as a character only if nothing ran
        // there.
        if (code == 32) result = DispatchVirtualKey(window, 32, INPUT_KEY, &doc);
        if (!result) result = DispatchCharacter(window, code, &doc);
        break;
    case INPUT_COMMAND: {
        // Commands issued by a running macro leave the record alone, so Repeat replays what the
        // user did and not a step of the macro.
        if (!MacroRunning) {
            LastInputBackup = LastInput;
            LastInput.Kind = 3;
            LastInput.CommandId = uint16_t(code);
        }
        if (Prefix.Pending) {
            ExecuteCommandRow(window, INPUT_SELECT, -1);
            CancelPrefix(CurrentDocument);
        }
        if (code >= FIRST_MACRO_COMMAND_ID) {
            RunMacroCommand(code);
            result = 0;
        } else {
            int16_t row = CommandRowFromId(int(code));
            if (row >= 0) {
                result = ExecuteCommandRow(window, INPUT_COMMAND, row);
            } else {
                if (!MacroRunning) LastInput = LastInputBackup;
                result = 0;
            }
        }
        doc = CurrentDocument;
        break;
    }
    // These return before the status, paint and close steps, leaving CurrentDocument set for the
    // caller.
    case INPUT_SELECT_AND_CLAMP:
    case INPUT_SELECT:
    case INPUT_SELECT_NO_SCROLL:
        return ExecuteCommandRow(window, kind, -1);
    case INPUT_AFTER_CHANGE:
        result = ExecuteCommandRow(window, kind, -1);
        doc = CurrentDocument;
        break;
    case INPUT_REFRESH_STATUS:
        result = ExecuteCommandRow(window, kind, -1);
        doc = CurrentDocument;
        toStatus = true;
        break;
    case INPUT_KEY_MACRO_STEP:
        Prefix.Pending = 0;
        PlayKeyMacroStep(window);
        doc = CurrentDocument;
        break;
    default:
        return 0;
    }

    // The command may have changed or destroyed the window, so it is checked again before its
    // document is selected. A status refresh skips this and goes on without a document.
    if (!doc && !toStatus) {
        if (FrameGone()) return result;
        if (window && IsWindow(window)) {
            ExecuteCommandRow(window, INPUT_SELECT, -1);
            doc = CurrentDocument;
        }
    }

    // Only the last message of the command is shown, and the prefix of a
    // two-stroke key when the command left none; the prefix is not echoed
    // to macros.
    if (!GetPendingStatusBuffer()[0] && Prefix.Pending && !Repeating) {
        char text[96];
        SetStatusEcho(0);
        // Escape arrives as 0x1B, and DispatchCharacter turns it into Ctrl plus 0x1B + 64 = 0x5B,
        // '['. Here it is shown under the name of code 0x1B.
        if (Prefix.First == '[' && (Prefix.Modifiers & KEY_MODIFIERS) == KEY_CTRL) {
            KeyText(0x1B, text);
            SetStatusMessageF("%s", text);
        } else {
            ModifierKeysText(Prefix.Modifiers, text);
            SetStatusMessageF("%s%c", text, Prefix.First);
        }
    }
    if (!KeyMacroPlaying && kind != INPUT_AFTER_CHANGE && !FrameGone() && !MacroStatusShown) {
        int any = GetPendingStatusBuffer()[0] != 0;
        ShowStatusMessage(nullptr);
        if (any) UpdateStatusBar();
    }
    SetStatusEcho(1);

    CurrentDocument = nullptr;
    if (doc && ViewUpkeepPending && !doc->DeferPaint && doc->Window && doc->Window != BUFFER_WINDOW_HIDDEN) {
        if (ViewUpkeepDeferred) DeferRepaint(doc->Window);
        else UpdateWindow(doc->Window);
    }
    // Compacts at 150, 200, 250 changes and so on; 100 itself is excluded. Undo and redo are left
    // out, so blocks are not rearranged by this step in the middle of one.
    if (doc && EditMode != EDIT_UNDOING && EditMode != EDIT_REDOING && doc->ChangeCount > 100 &&
        doc->ChangeCount % 50 == 0)
        CompactBlocks(doc);  // at most once per count: it remembers the count itself
    // The close waits until the command has finished and no macro is running. The flag is cleared
    // before SendMessage, which returns only after the message is handled, so an input nested in
    // the close does not send it again.
    if (CloseRequested && !MacroRunning) {
        CloseRequested = 0;
        if (FrameWindow) SendMessage(FrameWindow, WM_CLOSE, 0, 0);
    }
    return result;
}

// Returns 1 when the input counts as handled, which includes a command refused because it is
// disabled, and 0 when nothing was done. A row outside the table runs no handler and serves to
// select a document or do view work.
int16_t ExecuteCommandRow(HWND window, int kind, int row)
{
    CommandHandler handler = nullptr;
    if (row >= 0 && row < COMMAND_COUNT) {
        handler = CommandTable[row].Handler;
        LastHandler = HandlerCache{handler, row};
    }
    // While a key macro plays, commands from other inputs are dropped; its own steps, KeyMacroExec
    // and commands of a running macro go through.
    if (KeyMacroPlaying && kind != INPUT_KEY_MACRO_STEP && handler && handler != KeyMacroExec &&
        !MacroRunning)
        return 0;

    CurrentDocument = nullptr;
    if (handler) {
        int r = RowOfHandler(handler);
        // These commands run before the window is examined, so they work with a null window or one
        // with no whole row, and their handler receives null.
        if (r >= 0 && (CommandTable[r].Flags & CMD_NO_DOCUMENT)) {
            // The row is passed as its complement, so row 5 arrives as -6 and a valid row is
            // always negative here.
            if (IsCommandEnabled(nullptr, ~r, 0, nullptr)) {
                if (KeyMacroRecording) RecordCommandInKeyMacro(r);
                handler(nullptr);
                RefreshPositionPane();
            } else {
                CommandErrorFlag = 1;
            }
            return 1;
        }
        row = r;
    }
    if (!window) return 0;
    if (window == FrameWindow || (MdiClientWindow && window == MdiClientWindow)) {
        if (kind == INPUT_SELECT) return 0;
        return handler ? 1 : 0;
    }
    Document* doc = DocumentFromWindow(window);
    CurrentDocument = doc;
    if (!doc) {
        DebugPrintf("x3");
        return 0;
    }
    if (handler && !IsCommandEnabled(doc, ~row, 0, nullptr)) {
        CommandErrorFlag = 1;
        return 1;
    }
    // A copy taken after a change would equal the record it is handed to RepaintSelectionChange
    // with, and a selection made inside a command must not replace that command's starting state.
    if (kind != INPUT_AFTER_CHANGE && kind != INPUT_SELECT && kind != INPUT_ACTIVATE) TakeSnapshot(doc);
    // A window too small for one whole row runs nothing.
    if (doc->ScreenHeight == 0) return 0;

    HWND activeBefore = ActiveDocumentWindow;
    int16_t result = 0;
    switch (kind) {
    case INPUT_KEY:
    case INPUT_CHAR:
    case INPUT_SCROLL_KEY:
    case INPUT_COMMAND:
    case INPUT_KEY_MACRO_STEP:
        // Set before the handler runs, so a handler that clears it suppresses the upkeep below.
        ViewUpkeepPending = 1;
        KeepCursorInView(doc);
        if (handler) {
            if (!MacroStatusText()[0]) {
                ClearStatusMessage();
                if (!KeyMacroPlaying) ShowStatusMessage("");
            }
            if (KeyMacroRecording) BeginCommandRecording(row);
            handler(doc);
            // The flag is read again here, so a handler that switches recording off is not itself
            // recorded.
            if (KeyMacroRecording) RecordCommandInKeyMacro(row);
        }
        result = 1;
        break;
    case INPUT_SELECT_AND_CLAMP:
        KeepCursorInView(doc);
        return 1;
    case INPUT_SELECT:
        return 1;
    case INPUT_SELECT_NO_SCROLL:
        ClampViewPositions(doc);
        return 1;
    case INPUT_AFTER_CHANGE:
        ViewUpkeepPending = 1;
        result = 1;
        break;
    default:
        return 0;
    }
    // If the handler activated another document window, doc is no longer the one to refresh and
    // the caret is left alone.
    if (ActiveDocumentWindow == activeBefore && ViewUpkeepPending) {
        UpdateCaret(doc, nullptr);
        RefreshPositionPane();
        if (doc->SelectState || doc->SearchHighlight) RepaintSelectionChange(CommandSnapshot, doc);
    }
    return result;
}

int16_t DispatchVirtualKey(HWND window, unsigned key, int kind, Document** docOut)
{
    if (docOut) *docOut = nullptr;
    // A null window with key 0 is a request to forget the cached key, not a key press.
    if (!window && !key) {
        VirtualKeyCache.Valid = 0;
        return 1;
    }
    // The record is written before the look-up because the command may read it; a miss puts the
    // backup back.
    LastInputBackup = LastInput;
    if (!Repeating) {
        ReadKeyStates();
        RecordKeyStates();
        LastInput.Kind = 2;
        LastInput.VirtualKey = uint16_t(key);
    } else {
        KeyStatesFromRecord();
    }
    // Only a document window has a slot word to read.
    bool documentWindow = window && window != FrameWindow && window != MdiClientWindow;
    Document* target = documentWindow ? DocumentFromWindow(window) : nullptr;
    unsigned code = key;
    bool shiftRetry = false;
    // Modifiers count for these keys alone. Another key is looked up by its masked code, whatever
    // is held down.
    if (kind != INPUT_SCROLL_KEY &&
        (key == 8 || key == 9 || key == 13 || key == 27 || (key >= 32 && key <= 40) || (key >= 45 && key <= 47) ||
         (key >= 96 && key <= 135))) {
        if (key >= 37 && key <= 40 && target && target->TateYoko) {
            static constexpr uint8_t ROTATED[4] = {40, 37, 38, 39};  // Left->Down, Up->Left, Right->Up, Down->Right
            // Key 37 gives index 0 and becomes 40. Only the look-up code is turned; LastInput
            // keeps the original key, so Repeat turns it again according to the target document.
            code = ROTATED[key - 37];
        }
        if (InputCtrl) code |= KEY_CTRL;
        if (InputAlt) code |= KEY_ALT;
        if (InputShift) {
            // With ShiftSelect the key is looked up first without Shift, and that binding is
            // accepted only for a movement command, which runs with InputShift set. Otherwise the
            // loop goes round once more with KEY_SHIFT in the code.
            if (CommonSettings.ShiftSelect) shiftRetry = true;
            else code |= KEY_SHIFT;
        }
    } else if (kind == INPUT_SCROLL_KEY) {
        code = key & (KEY_SCROLL | KEY_CODE_MASK);
    } else {
        code = key & KEY_CODE_MASK;
    }
    for (;;) {
        int i = FindVirtualKey(code);
        if (i >= 0) {
            const KeyBinding& b = KeyTable[i];
            uint16_t kindBits = b.Key & KEY_KIND_MASK;
            if (!shiftRetry || (!kindBits && b.Row >= 0 && (CommandTable[b.Row].Flags & CMD_MOVEMENT))) {
                // A local copy, because RunBinding keeps a reference while the command runs, and
                // one into KeyTable would dangle if that command replaced the table.
                KeyTarget t = b.Target;
                int row = b.Row >= 0 ? b.Row : CommandRowFromHandler(t.Handler);
                int16_t r = RunBinding(window, kindBits, t, kindBits ? -1 : row, kind);
                if (docOut) *docOut = CurrentDocument;
                return r;
            }
        }
        if (!shiftRetry) break;
        shiftRetry = false;
        code |= KEY_SHIFT;
    }
    LastInput = LastInputBackup;
    return 0;
}

int16_t DispatchCharacter(HWND window, unsigned code, Document** docOut)
{
    if (docOut) *docOut = nullptr;
    LastInputBackup = LastInput;
    if (!Repeating) {
        // A double-byte character comes with its lead byte in the high half and its trail byte in
        // the low half. An invalid pair or a lone lead byte is refused before the record is
        // touched.
        if (code > 0xFF) {
            uint8_t lead = uint8_t(code >> 8), trail = uint8_t(code);
            if (!IsLeadByte(lead) || !(CharClass[trail] & CC_TRAIL)) return 0;
        } else if (IsLeadByte(uint8_t(code)) || code > 252) {
            return 0;
        }
        ReadKeyStates();
        RecordKeyStates();
        LastInput.Kind = 1;
    } else {
        KeyStatesFromRecord();
    }
    uint16_t modifiers = 0;
    bool shiftRetry = false;
    if (InputShift) {
        if (CommonSettings.ShiftSelect) shiftRetry = true;
        else modifiers |= KEY_SHIFT;
    }
    if (InputCtrl) modifiers |= KEY_CTRL;
    if (InputAlt) modifiers |= KEY_ALT;
    // Control codes become the matching character with Ctrl: 3 turns into 67, 'C', with KEY_CTRL
    // set.
    if (code < 32) {
        modifiers |= KEY_CTRL;
        code += 64;
    }
    // A character the keyboard types with Shift ('_', '@' on a US board)
    // holds its Shift: looked up without the Shift bit, then with it.
    if ((modifiers & KEY_SHIFT) && !Prefix.Pending && IsShiftedCharacter(code)) {
        modifiers = uint16_t(modifiers & ~KEY_SHIFT);
        shiftRetry = true;
    }
    // Without Ctrl or Alt the character is text, unless a prefix is waiting, in which case it is
    // the second stroke and goes on to the look-up.
    if (!(modifiers & (KEY_CTRL | KEY_ALT))) {
        if (!Prefix.Pending) {
            // Typing: never repeated.
            LastInput = LastInputBackup;
            if (KeyMacroPlaying) return 0;
            ExecuteCommandRow(window, INPUT_SELECT, -1);
            Document* doc = CurrentDocument;
            if (!doc) return 0;
            KeepCursorInView(doc);
            if (CommonSettings.ReplaceSel) DeleteSelectionBeforeTyping(doc);
            if (code > 0xFF) {
                char text[2] = {char(code >> 8), char(code)};
                InsertString(doc, text, 2);
            } else {
                InsertChar(doc, uint8_t(code));
            }
            doc->UndoContinue = 0;
            // The INPUT_SELECT call above does no view work, so this one refreshes the caret and
            // position pane after the insertion.
            ExecuteCommandRow(window, INPUT_AFTER_CHANGE, -1);
            if (docOut) *docOut = doc;
            return 1;
        }
    }
    uint8_t first, second = 0;
    if (Prefix.Pending) {
        // The second stroke is folded to upper case and its modifiers are ignored in favour of the
        // prefix's. After Ctrl+K, 'b' gives 98 - 32 = 66 and Ctrl+B gives 2 + 64 = 66, so both
        // find the same binding.
        second = uint8_t(code >= 'a' && code <= 'z' ? code - 32 : code);
        if (second < 32) second = uint8_t(second + 64);
        first = Prefix.First;
        modifiers = Prefix.Modifiers;
        shiftRetry = false;
    } else {
        first = uint8_t(code >= 'a' && code <= 'z' ? code - 32 : code);
    }
    for (;;) {
        int candidate = 0;
        int i = FindCharacter(first, second, modifiers, &candidate);
        if (i >= 0) {
            const CharKeyBinding b = CharTable[i];
            LastInput.FirstChar = b.First;
            LastInput.SecondChar = b.Second;
            Prefix.Second = b.Second;
            // The document is selected first so CancelPrefix can reopen its IME, and the prefix is
            // cancelled before the binding runs so that input nested in the command is not taken
            // as a second stroke.
            ExecuteCommandRow(window, INPUT_SELECT, -1);
            CancelPrefix(CurrentDocument);
            ShowStatusMessageF(nullptr);
            uint16_t kindBits = b.Modifiers & KEY_KIND_MASK;
            int row = b.Row >= 0 ? b.Row : (kindBits ? -1 : CommandRowFromHandler(b.Target.Handler));
            int16_t r = RunBinding(window, kindBits, b.Target, row, INPUT_CHAR);
            if (docOut) *docOut = CurrentDocument;
            return r;
        }
        if (shiftRetry) {
            shiftRetry = false;
            modifiers |= KEY_SHIFT;
            continue;
        }
        // A first stroke on its own, or an unbound key, must not become what Repeat replays.
        LastInput = LastInputBackup;
        if (candidate) {
            ExecuteCommandRow(window, INPUT_SELECT, -1);
            Document* doc = CurrentDocument;
            if (docOut) *docOut = doc;
            if (!Prefix.Pending) {
                Prefix.Pending = 1;
                Prefix.First = first;
                Prefix.Modifiers = modifiers;
                Prefix.ImeWasOpen = doc ? SetDocumentImeOpen(doc, 0) : 0;
            } else {
                // The second stroke fits no binding that starts with this prefix: the prefix is
                // dropped and the key is swallowed, since 1 is returned.
                CancelPrefix(doc);
            }
            return 1;
        }
        if (Prefix.Pending) {
            ExecuteCommandRow(window, INPUT_SELECT, -1);
            CancelPrefix(CurrentDocument);
        }
        return 0;
    }
}

// Reads the slot number from the window's extra word and accepts the record only if it owns this
// window. Calling it with a document's second window has a side effect: the views are exchanged,
// so the returned record has this window in Window.
Document* DocumentFromWindow(HWND window)
{
    if (!window || !IsWindow(window)) return nullptr;
    int slot = int(int16_t(GetWindowWord(window, 0)));
    if (slot < 0 || slot >= DOCUMENT_SLOTS) {
        LOG_ERROR("%x %d", unsigned(uintptr_t(window)), slot);
        return nullptr;
    }
    Document* doc = &DocumentTable[size_t(slot)];
    if (doc->Window == window) return doc;
    if (doc->SecondWindow == window) {
        SwapSecondWindowView(doc);
        return doc;
    }
    // An unused slot gives null without a log entry; only a slot that belongs to other windows is
    // reported.
    if (doc->Window || doc->SecondWindow)
        LOG_ERROR("%x %x %x %d", unsigned(uintptr_t(window)), unsigned(uintptr_t(doc->Window)),
                  unsigned(uintptr_t(doc->SecondWindow)), slot);
    return nullptr;
}

// Makes the second window the primary one by exchanging handles and per-window fields; another
// call exchanges them back. Without a second view it does nothing.
void SwapSecondWindowView(Document* doc)
{
    Document* view = doc->SecondView;
    if (!view) return;
    HWND w = doc->Window;
    doc->Window = doc->SecondWindow;
    doc->SecondWindow = w;
    ExchangeViewFields(doc, view);
    // The text may have been edited through the other window, so this view's stored cursor may no
    // longer lie inside it.
    ClampCursorToDocument(doc);
}

void Repeat(Document*)
{
    if (Repeating) {
        MessageBeep(0);
        return;
    }
    // Dispatching the key or command bound to Repeat has just overwritten LastInput; the backup
    // holds the input before it.
    LastInput = LastInputBackup;
    HWND target = ActiveDocumentWindow ? ActiveDocumentWindow : FrameWindow;
    // A copy, since the replayed input goes through dispatch and may write LastInput again.
    RepeatRecord r = LastInput;
    // An empty record gives -1, which still blocks a nested Repeat although nothing is replayed.
    Repeating = r.Kind ? r.Kind : -1;
    if (r.Kind == 1) {
        if (r.FirstChar != 0xFF) {
            ExecuteInput(target, r.FirstChar, INPUT_CHAR);
            // A two-stroke binding is replayed as two inputs: the first sets the prefix and this
            // one completes it.
            if (r.SecondChar != 0 && r.SecondChar != 0xFF) ExecuteInput(target, r.SecondChar, INPUT_CHAR);
        }
    } else if (r.Kind == 2) {
        ExecuteInput(target, r.VirtualKey, INPUT_KEY);
    } else if (r.Kind == 3) {
        ExecuteInput(target, r.CommandId, INPUT_COMMAND);
    }
    Repeating = 0;
}
