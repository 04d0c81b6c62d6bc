// IME input: opening and closing the input method of the active document
// window, placing its conversion window at the caret (in both writing
// directions), collecting the finished strings it reports and typing them,
// and handing a word to it for registration.  One pending string exists at
// a time, between IR_STRINGSTART and IR_STRINGEND, and holds at most
// PENDING_LIMIT bytes; activating another window discards it.
#include "editing/ime.h"

#include <cstring>

#include "editing/caret.h"
#include "editing/commands.h"
#include "editing/cursor.h"
#include "editing/insert.h"
#include "editing/keymacro.h"
#include "editing/mouse.h"
#include "editing/select.h"
#include "editing/words.h"
#include "macrohost/services.h"
#include "shell/services.h"
#include "textstore/edit.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/trace.h"

// Turns reports from the input method into typed text and keeps its conversion window at the
// caret. Characters arrive one by one through AppendImeChar between two reports, or together in
// one global memory block; both ways end in InsertImeString. Placement requests go straight to
// SetImeWindowPosition or through a posted message to OnPlaceImeWindow, which may put them off.
// Request blocks are built by NewRequest, then sent and freed by SendRequest. The string being
// collected and the deferral count are shared by all document windows.
[[maybe_unused]] static const char Version[] = "@(#)ime.cpp version=2";

namespace {

constexpr int PENDING_SIZE = 1024;
// The 24 bytes between this limit and PENDING_SIZE stay zero, so the collected text is terminated
// without AppendImeChar writing an end.
constexpr int PENDING_LIMIT = 1000;
constexpr int ZKEY_LIMIT = 256;
constexpr int MAX_DEFERRALS = 20;
constexpr int WORD_BLOCK_SIZE = 256;
constexpr int WORD_LIMIT = 246;

// VJMODE bits of the input method.
constexpr uint16_t VJMODE_PLACE_AT_ONCE = 0x20;
constexpr uint16_t VJMODE_NO_COLLECT = 0x100;
constexpr uint16_t VJMODE_NO_IR_STRING = 0x200;

char* Pending;        // the string being collected, null when none
int PendingLength;
uint16_t Deferrals;   // placements postponed in a row

bool Mode(uint16_t bit) { return (CommonSettings.VJMODE & bit) != 0; }

// A request block of the input method: a moveable, shareable, zeroed global block.
HGLOBAL NewRequest(WORD function, WORD wParam, LONG lParam1, IMESTRUCT** locked)
{
    // The block comes back still locked so that the caller can fill in more fields; SendRequest
    // must follow, as it unlocks and frees the block. On failure nothing stays allocated and the
    // result is 0.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, sizeof(IMESTRUCT));
    if (!block) return 0;
    auto* ime = static_cast<IMESTRUCT*>(GlobalLock(block));
    if (!ime) {
        GlobalFree(block);
        return 0;
    }
    ime->fnc = function;
    ime->wParam = wParam;
    ime->lParam1 = lParam1;
    *locked = ime;
    return block;
}

// Takes over the block: afterwards neither the handle nor the IMESTRUCT pointer may be used. It is
// unlocked first because the receiver gets the handle, not a pointer.
LRESULT SendRequest(HWND window, HGLOBAL block)
{
    GlobalUnlock(block);
    LRESULT result = SendIMEMessageEx(window, LPARAM(block));
    GlobalFree(block);
    return result;
}

void FreePending()
{
    if (Pending) FreeZeroed(Pending);
    Pending = nullptr;
    PendingLength = 0;
}

// The conversion window's point for the document, in client pixels.
LONG ConversionPoint(const Document* doc)
{
    int height = doc->CharHeight;
    int x, y;
    if (doc->TateYoko) {
        // Vertical text swaps the axes and counts from the right: with an extent of 600, CaretY 40
        // and CaretX 120 the point is (560, 120); with IMENextLine and a height of 20 it is (540,
        // 120).
        x = doc->VerticalExtent - doc->CaretY;
        if (CommonSettings.ATOK10 && height >= doc->CaretY) x--;
        if (CommonSettings.IMENextLine) x -= height;
        y = doc->CaretX;
    } else {
        x = doc->CaretX;
        y = doc->CaretY;
        if (CommonSettings.CursorTypeDos && !doc->OverWriteMode) y -= height / 2;
        if (CommonSettings.IMENextLine) y += height;
    }
    return LONG(MAKELONG(WORD(int16_t(x)), WORD(int16_t(y))));
}

}  // namespace

// The document matters only while no document window is active. MoveLastJumpList takes the result
// as the state before the call and reopens the input method only if it was 1.
int SetDocumentImeOpen(Document* doc, int open)
{
    HWND window = ActiveDocumentWindow;
    if (!window && doc && HasWindow(doc)) window = doc->Window;
    if (!window) window = FrameWindow;
    return ImeSetOpen(window, open) ? 1 : 0;
}

void SetImeWindowPosition(Document* doc, int mode)
{
    HWND target = ActiveDocumentWindow;
    if (!target) {
        target = FrameWindow;
        mode = 0;
    }
    if (mode == 1 && !doc && ActiveDocumentWindow) {
        doc = DocumentFromWindow(ActiveDocumentWindow);
        if (!doc) {
            DebugPrintf("ime position: no document");
            return;
        }
    }
    WORD style = mode == 1 ? MCW_WINDOW : MCW_DEFAULT;
    if (doc && doc->TateYoko) style |= MCW_VERTICAL;
    IMESTRUCT* ime = nullptr;
    HGLOBAL block = NewRequest(IME_SETCONVERSIONWINDOW, style, doc ? ConversionPoint(doc) : 0, &ime);
    if (!block) return;
    SendRequest(target, block);
    if (doc && doc->ScreenFont && mode == 1) {
        block = NewRequest(IME_SET_MODE, doc->ScreenFont, 0, &ime);
        if (block) SendRequest(target, block);
    }
}

void RequestImeWindowPosition(Document* doc)
{
    if (!doc) return;
    if (Mode(VJMODE_PLACE_AT_ONCE)) {
        SetImeWindowPosition(doc, 1);
        return;
    }
    if (HasWindow(doc)) PostMessage(doc->Window, WM_PLACE_IME_WINDOW, 0, 0);
}

void OnPlaceImeWindow(HWND window)
{
    if (!window || window != ActiveDocumentWindow || KeyRepeatVerticalActive()) return;
    // Once 20 deferrals are reached the queue is no longer looked at, so steady typing cannot hold
    // the window back for ever.
    if (Deferrals < MAX_DEFERRALS && HIWORD(GetQueueStatus(QS_KEY | QS_POSTMESSAGE | QS_TIMER | QS_PAINT))) {
        UpdateWindow(window);
        MSG next;
        if (PeekMessage(&next, 0, 0, 0, PM_NOREMOVE)) {
            // A later placement message is already waiting and will do the work, so this one ends
            // without posting another.
            if (next.message == WM_PLACE_IME_WINDOW && next.hwnd == ActiveDocumentWindow) {
                Deferrals++;
                return;
            }
            if (next.message != WM_PAINT && next.message != WM_TIMER) {
                Deferrals++;
                PostMessage(window, WM_PLACE_IME_WINDOW, 0, 0);
                return;
            }
        }
    }
    SetImeWindowPosition(nullptr, 1);
    Deferrals = 0;
}

LRESULT OnImeReport(HWND window, WPARAM wParam, LPARAM lParam)
{
    switch (wParam) {
    case IR_STRINGSTART:
        if (!Mode(VJMODE_NO_COLLECT)) {
            FreePending();
            Pending = static_cast<char*>(AllocZeroed(PENDING_SIZE));
        }
        return 0;
    case IR_STRINGEND:
        if (!Mode(VJMODE_NO_COLLECT) && Pending) {
            // Detached from Pending before typing, so that nothing run by the insertion can append
            // to or free the text in use.
            char* text = Pending;
            Pending = nullptr;
            PendingLength = 0;
            InsertImeString(window, text);
            FreeZeroed(text);
        }
        return 0;
    case IR_FULLCONVERT: {
        if (!CommonSettings.IMEFullConvert) return 0;
        ExecuteInput(window, 0, INPUT_SELECT);
        Document* doc = CurrentDocument;
        if (!doc) return 0;
        // The view moves down one row while CursorRow is put back, which raises the caret by a
        // row. With the cursor on the top row this is skipped, as it would leave the view. If the
        // command did not change TopRow, it is advanced directly.
        if (doc->CursorRow != doc->TopRow) {
            int32_t top = doc->TopRow, row = doc->CursorRow;
            ExecuteInput(window, IDM_ScrollDownLineS, INPUT_COMMAND);
            doc->CursorRow = row;
            ExecuteInput(window, 0, INPUT_SELECT_AND_CLAMP);
            if (doc->TopRow == top && doc->CursorRow > doc->TopRow) {
                doc->TopRow++;
                InvalidateDocument(doc);
            }
        }
        ExecuteInput(window, 0, INPUT_AFTER_CHANGE);
        UpdateWindow(window);
        SetImeWindowPosition(nullptr, 1);
        UpdateWindow(window);
        return 0;
    }
    case IR_STRING: {
        // The result 1 swallows the string, which keeps IME text out of a macro being played; the
        // 0 below means it was not taken.
        if (KeyMacroPlaying) return 1;
        if (Mode(VJMODE_NO_IR_STRING)) return 0;
        HGLOBAL block = HGLOBAL(lParam);
        DWORD size = block ? GlobalSize(block) : 0;
        if (!size) {
            DebugPrintf("ir_str size err %x %x", unsigned(uintptr_t(block)), unsigned(block ? GlobalFlags(block) : 0));
            return 0;
        }
        const char* text = static_cast<const char*>(GlobalLock(block));
        if (!text) return 0;
        // The text ends at its NUL or, without one, at the block's end.
        size_t length = strnlen(text, size);
        // The zeroed extra byte ends the copy. Typing from a copy lets the reported block be
        // unlocked before the insertion runs.
        char* copy = static_cast<char*>(GlobalAllocLock(GMEM_MOVEABLE | GMEM_ZEROINIT, uint32_t(length + 1)));
        if (copy) {
            memcpy(copy, text, length);
            GlobalUnlock(block);
            InsertImeString(window, copy);
            GlobalUnlockFree(copy);
        } else {
            GlobalUnlock(block);
        }
        return 1;
    }
    default:
        return 0;
    }
}

int AppendImeChar(unsigned code)
{
    if (Mode(VJMODE_NO_COLLECT) || !Pending) return 0;
    int bytes = code > 0xFF ? 2 : 1;
    // A character is dropped whole: at 999 bytes a two-byte one is refused while a single byte
    // still fits. The result stays 1 because the character belongs to the IME string.
    if (PendingLength + bytes > PENDING_LIMIT) return 1;
    if (bytes == 2) Pending[PendingLength++] = char(code >> 8);
    Pending[PendingLength++] = char(code & 0xFF);
    return 1;
}

void DiscardImeString()
{
    if (Mode(VJMODE_NO_COLLECT) || !Pending) return;
    FreePending();
    DebugPrintf("?imestr ");
}

void InsertImeString(HWND window, const char* text)
{
    if (!text || !text[0] || KeyMacroPlaying) return;
    LastInputTime = GetTickCount();
    ExecuteInput(window, 0, INPUT_SELECT_AND_CLAMP);
    Document* doc = CurrentDocument;
    if (!doc) return;
    if (CommonSettings.ReplaceSel) DeleteSelectionBeforeTyping(doc);
    size_t length = strlen(text);
    if (length > size_t(MAX_LINE_LENGTH)) {
        // No line can take it; the length never reaches the 16-bit count.
        ShowLineTooLong();
    } else if (!AutoMacrosDisabled && length < size_t(ZKEY_LIMIT)) {
        char* copy = TakeScratchBuffer();
        if (copy) {
            memcpy(copy, text, length + 1);
            // RunAutoZKey may change the text in the buffer, so its length is measured again for
            // the insertion.
            RunAutoZKey(copy);
            InsertString(doc, copy, int16_t(strlen(copy)));
            ReleaseScratchBuffer(copy);
        }
    } else {
        InsertString(doc, text, int16_t(length));
    }
    // Clears what DeleteSelectionBeforeTyping may have set, so that the mark does not reach past
    // this string.
    doc->UndoContinue = 0;
    ExecuteInput(window, 0, INPUT_AFTER_CHANGE);
    HideMousePointer();
}

void IMERegisterWord(Document*)
{
    HWND window = ActiveDocumentWindow;
    char word[WORD_BLOCK_SIZE] = "";
    if (window) {
        Document* doc = DocumentFromWindow(window);
        // Selected text is taken first; without it the word at the cursor is selected and read. If
        // that fails too, the register mode is opened with a null handle.
        if (doc && !GetSelectedLineText(doc, word, WORD_LIMIT + 1, 0)) {
            ExecuteInput(window, 0, INPUT_SELECT_AND_CLAMP);
            doc = CurrentDocument;
            if (doc && SelectWordAtCursor(doc)) {
                if (!GetSelectedLineText(doc, word, WORD_LIMIT + 1, 0)) word[0] = 0;
            }
            ExecuteInput(window, 0, INPUT_AFTER_CHANGE);
        }
    }
    HGLOBAL wordBlock = 0;
    if (word[0]) {
        wordBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, WORD_BLOCK_SIZE);
        if (char* p = wordBlock ? static_cast<char*>(GlobalLock(wordBlock)) : nullptr) {
            strncpy(p, word, WORD_BLOCK_SIZE - 1);
            GlobalUnlock(wordBlock);
        }
    }
    IMESTRUCT* ime = nullptr;
    HGLOBAL block = NewRequest(IME_ENTERWORDREGISTERMODE, 0, LONG(uintptr_t(wordBlock)), &ime);
    if (block) {
        // The request carries the word's handle in lParam1, so that block must outlive this call
        // and is freed only below.
        LRESULT ok = SendRequest(window ? window : FrameWindow, block);
        if (!ok) CommandErrorFlag = 1;
    } else {
        CommandErrorFlag = 1;
    }
    if (wordBlock) GlobalFree(wordBlock);
}

// The two composition commands have nothing to do here.
void IMECompositionList(Document*) {}
void IMECompositionSet(Document*) {}
