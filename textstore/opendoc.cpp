// Opening documents in windows.  A document is loaded into the lowest free
// slot, its MDI child is created with the slot number in the create data,
// and a file found in the history is put back where the user left it.
#include "textstore/opendoc.h"

#include <cstring>

#include "display/services.h"
#include "editing/services.h"
#include "macrohost/services.h"
#include "search/services.h"
#include "shell/services.h"
#include "textstore/document.h"
#include "textstore/errorlog.h"
#include "textstore/history.h"
#include "textstore/loader.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/textpool.h"
#include "textstore/trace.h"
#include "textstore/winutil.h"
#include "win.h"

// Requests fall into three kinds, an editing buffer, a second view of an open document, or a path,
// and each branch ends with a slot and its Document. A shared tail then works out the caption and
// size, creates the MDI child, restores the remembered place and runs the opening macros. Requests
// for something already on screen only bring its window forward. The history entry is copied
// before loading but applied after the window exists, because the restore works on the current
// document and its view. The document's Opening flag is raised around loading and again around the
// restore.
[[maybe_unused]] static const char Version[] = "@(#)opendoc.cpp version=1";
static const char DocumentClass[] = "VJWclasschild";

// Indexed by mode minus OPEN_CUT_BUFFER, so the order must follow the OPEN_ constants: mode 3
// takes entry 1 here and slot 21 in the document table.
static const char* const BufferTitles[3] = {"カットバッファ", "箱型カットバッファ", "行削除バッファ"};

static void BringToFront(HWND window)
{
    // Activation alone leaves a minimised child as an icon, so it is restored first.
    if (IsIconic(window)) SendMessage(MdiClientWindow, WM_MDIRESTORE, WPARAM(window), 0);
    SendMessage(MdiClientWindow, WM_MDIACTIVATE, WPARAM(window), 0);
    BringWindowToTop(window);
}

static int FindHistoryEntry(const char* path)
{
    // Unused entries are skipped and the comparison is exact, so a path spelled in another case
    // counts as not found.
    for (int i = 0; i < FILE_HISTORY_COUNT; i++) {
        FileHistoryEntry* e = FileHistoryAt(i);
        if (e && e->Path[0] && std::strcmp(e->Path, path) == 0) return i;
    }
    return -1;
}

// Puts the view of a file found in the history back where the user left
// it.  0 when the window has no document.
static int RestoreRememberedPlace(HWND window, int mode, int32_t line, const FileHistoryEntry& remembered)
{
    ExecuteInput(window, 0, INPUT_SELECT_AND_CLAMP);
    Document* d = CurrentDocument;
    if (!d) return 0;
    // The input method is closed during the restore; its earlier state is kept to be put back at
    // the end.
    int imeWasOpen = SetDocumentImeOpen(d, 0);
    int32_t top = remembered.TopLine, cursor = remembered.CursorLine;
    int cursorByte = remembered.CursorByte;
    // The remembered position is dropped for an explicit line, a new file or OPEN_EXISTING;
    // OPEN_EXISTING_AT_PLACE differs from the latter just in keeping it.
    if (line >= 0 || d->NewFile || mode == OPEN_EXISTING) top = cursor = cursorByte = 0;
    d->Opening = 1;
    bool brokenOff = !LoadUpToRow(d, cursor + 300);
    if (brokenOff || d->FullyLoaded) {
        // Reading stopped, or the file has become shorter: stay within what
        // is loaded.
        int32_t last = d->RowCount > 0 ? RowToLine(d, d->RowCount - 1) : 0;
        if (last < 0) last = 0;
        if (top > last) top = last;
        if (cursor > last) {
            cursor = last;
            // The byte offset belonged to a line that is not there, so it means nothing on the
            // last one.
            cursorByte = 0;
        }
    }
    if (line < 0 && CommonSettings.RestoreCursor) {
        if (top < 0) top = 0;
        if (cursor < 0) cursor = 0;
        int32_t topRow = LineToRow(d, top), cursorRow = LineToRow(d, cursor);
        // If either line has no row, both go to the top, so that view and cursor stay together.
        if (topRow < 0 || cursorRow < 0) topRow = cursorRow = 0;
        d->TopRow = topRow;
        d->CursorRow = cursorRow;
        DebugPrintf("[%ld %ld]", long(topRow), long(cursorRow));
    }
    if (line >= 0) GotoLineColumn(d, line, 0, 0x8002);
    d->LastChangedLine = remembered.LastChangedLine;
    // Keeps the row inside the document; with no rows at all it becomes 0 rather than -1.
    if (d->TopRow > d->RowCount - 1) d->TopRow = d->RowCount > 0 ? d->RowCount - 1 : 0;
    if (d->CursorRow > d->RowCount - 1) d->CursorRow = d->RowCount > 0 ? d->RowCount - 1 : 0;
    for (int i = 0; i < JUMP_HISTORY_SIZE; i++) d->JumpHistory[i] = remembered.JumpHistory[i];
    RowInfo info{};
    if (CommonSettings.RestoreCursor && d->RowCount > 0 && GetRowInfo(d, d->CursorRow, 1, &info, nullptr) > 0) {
        int rowIndex = 0;
        // The remembered offset counts from the start of the logical line. It is turned into a row
        // further down and an offset in that row: with CursorRow 40 and rowIndex 2, the cursor
        // lands on row 42.
        int byte = LineOffsetToRowColumn(d, cursorByte, d->CursorRow, &rowIndex);
        d->CursorRow += rowIndex;
        if (d->CursorRow > d->RowCount - 1) d->CursorRow = d->RowCount - 1;
        RowInfo row{};
        if (GetRowInfo(d, d->CursorRow, 1, &row, nullptr) > 0 && row.Text) {
            if (byte > row.Length) byte = row.Length;
            // Steps back one byte so that the cursor does not stand between the halves of a
            // double-byte character.
            if (byte > 0 && EndsInLeadByte(row.Text, int16_t(byte)) == 2) byte--;
        } else {
            byte = 0;
        }
        d->CursorByte = int16_t(byte);
        d->CursorColumn = -1;
    }
    RestoreHistoryMarks(d, &remembered, brokenOff);
    ClearStatusMessage();
    UpdateStatusBar();
    InvalidateRect(window, nullptr, FALSE);
    ExecuteInput(window, 0, INPUT_AFTER_CHANGE);
    d->Opening = 0;
    if (imeWasOpen) SetDocumentImeOpen(d, 1);
    return 1;
}

int OpenDocument(const char* path, int mode, int32_t line)
{
    ForceRecentListRefresh();
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, cx = CW_USEDEFAULT, cy = CW_USEDEFAULT;
    // The first window follows the ChildMax setting; later ones follow the state of the active
    // window.
    bool maximised = (!ActiveDocumentWindow && CommonSettings.ChildMax) ||
                     (ActiveDocumentWindow && IsZoomed(ActiveDocumentWindow));
    int slot = -1;
    bool sizeTaken = false;
    FileHistoryEntry remembered{};
    bool hasHistory = false;
    Document* doc = nullptr;

    if (mode >= OPEN_CUT_BUFFER && mode <= OPEN_LINE_DELETE_BUFFER) {
        // Modes 2, 3 and 4 map to slots 20, 21 and 22, above the range used for files.
        slot = 20 + (mode - OPEN_CUT_BUFFER);
        doc = &DocumentTable[size_t(slot)];
        if (!doc->Window) {
            // A buffer that was never made has no text to show.
            LOG_ERROR("buffer %d", slot);
            return OPENDOC_FAILED;
        }
        // BUFFER_WINDOW_HIDDEN is a marker, not a real window handle: the buffer exists but is not
        // shown, so it goes on to get a window.
        if (doc->Window != BUFFER_WINDOW_HIDDEN) {
            BringToFront(doc->Window);
            return OPENDOC_DONE;
        }
        if (doc->Pathname) lstrcpyn(doc->Pathname, BufferTitles[mode - OPEN_CUT_BUFFER], PATH_BUFFER_SIZE);
        if (doc->Filename) lstrcpyn(doc->Filename, BufferTitles[mode - OPEN_CUT_BUFFER], PATH_BUFFER_SIZE);
        ApplyDocumentFont(doc);
    } else if (mode == OPEN_SECOND_WINDOW) {
        slot = int(line & 0xFFFF);
        if (slot < 0 || slot >= DOCUMENT_SLOTS || !DocumentTable[size_t(slot)].Window ||
            DocumentTable[size_t(slot)].Window == BUFFER_WINDOW_HIDDEN || DocumentTable[size_t(slot)].SecondWindow) {
            LOG_ERROR("slot %d", slot);
            return OPENDOC_FAILED;
        }
        doc = &DocumentTable[size_t(slot)];
        // Without its own view copy the second window would share and
        // corrupt the first window's view: refuse it.
        static_assert(sizeof(Document) <= 0xFFFF, "the view copy is one small block");
        Document* copy = static_cast<Document*>(AllocZeroed(sizeof(Document)));
        if (!copy) return OPENDOC_FAILED;
        *copy = *doc;
        // The document holds the copy from here on; if creating the window fails, it is freed and
        // the pointer cleared below.
        doc->SecondView = copy;
    } else {
        if (!path) return OPENDOC_FAILED;
        // Untitled documents skip the already-open check and the history, so several can be open
        // at once.
        if (std::strcmp(path, UNTITLED_PATH) != 0) {
            int open = FindDocumentByName(path);
            // Two documents of one file would each save over the other's edits.
            if (open < 0) open = FindDocumentByFile(path);
            if (open >= 0 && DocumentTable[size_t(open)].Window) {
                BringToFront(DocumentTable[size_t(open)].Window);
                return OPENDOC_DONE;
            }
            int h = FindHistoryEntry(path);
            if (h >= 0) {
                remembered = *FileHistoryAt(h);
                hasHistory = true;
                // Elements 2 and 3 are width and height, not right and bottom; unless both are
                // positive, the remembered rectangle is ignored.
                if (CommonSettings.RestoreChildWindow && remembered.WindowRect[2] > 0 &&
                    remembered.WindowRect[3] > 0) {
                    x = remembered.WindowRect[0];
                    y = remembered.WindowRect[1];
                    cx = remembered.WindowRect[2];
                    cy = remembered.WindowRect[3];
                    sizeTaken = true;
                }
            }
        }
        int lowest = -1;
        CountFreeDocumentSlots(&lowest);
        // Slots from 20 up belong to the buffers. This test precedes the existence check, so a
        // full table reports OPENDOC_NO_SLOT even for a missing file.
        if (lowest < 0 || lowest >= 20) return OPENDOC_NO_SLOT;
        slot = lowest;
        if ((mode == OPEN_EXISTING || mode == OPEN_EXISTING_AT_PLACE) && _access(path, 0) != 0)
            return OPENDOC_MISSING;
        doc = &DocumentTable[size_t(slot)];
        // These numbers are not those returned by RunOpenDialog, where EUC-JP is 1 and JIS is 4.
        doc->KanjiCode = mode == OPEN_AS_SJIS ? 1 : mode == OPEN_AS_EUC ? 2 : mode == OPEN_AS_JIS ? 3 : 0;
        doc->Opening = 1;
        if (!LoadDocument(path, doc)) {
            doc->Opening = 0;
            return OPENDOC_FAILED;
        }
        LoadUpToRow(doc, 1);
    }

    doc->InterLinePixels = uint8_t(LineSpacingPixels(doc->InterLine, doc->CharHeight));
    char title[CAPTION_TEXT_SIZE];
    FormatDocumentCaption(doc, title, mode == OPEN_SECOND_WINDOW ? 2 : 0);

    // Only the size is set here; the position stays at the default. Settings below 20 columns or 5
    // rows leave the size to the system too.
    if (!sizeTaken && CommonSettings.OpenWidth >= 20 && CommonSettings.OpenHeight >= 5) {
        int step = doc->CharWidth + (doc->FixedPitch ? doc->xDotSpace : 0);
        int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
        int caption = GetSystemMetrics(SM_CYCAPTION);
        // With OpenWidth 80 and a step of 8, the text takes 81 * 8 = 648 pixels before line
        // numbers and gutter are added.
        int along = LineNumberWidth(doc) + (CommonSettings.OpenWidth + 1) * step + LeftGutterWidth(doc) + 1;
        int across = doc->RowPitch * CommonSettings.OpenHeight + TextTopOffset(doc);
        if (!doc->TateYoko) {
            cx = along + 2 * fx + (doc->PrintVScroll ? GetSystemMetrics(SM_CXVSCROLL) : 0);
            cy = across + 2 * fy + caption + (doc->PrintHScroll ? GetSystemMetrics(SM_CYHSCROLL) : 0);
        } else {
            // With TateYoko set, lines run down the window, so the two extents change places and
            // each scroll bar flag adds the other bar's thickness.
            cy = along + 2 * fy + caption + (doc->PrintVScroll ? GetSystemMetrics(SM_CYHSCROLL) : 0);
            cx = across + 2 * fx + (doc->PrintHScroll ? GetSystemMetrics(SM_CXVSCROLL) : 0);
        }
    }

    MDICREATESTRUCT mcs{};
    mcs.szClass = DocumentClass;
    mcs.szTitle = title;
    mcs.hOwner = hInstance;
    mcs.x = x;
    mcs.y = y;
    mcs.cx = cx;
    mcs.cy = cy;
    mcs.style = WS_VSCROLL | WS_HSCROLL | (maximised ? WS_MAXIMIZE : 0);
    mcs.lParam = slot;
    HWND window = HWND(SendMessage(MdiClientWindow, WM_MDICREATE, 0, LPARAM(&mcs)));
    if (!window) {
        // A failed second window must leave the first one's document untouched, so only the view
        // copy goes. Buffers keep their contents as well.
        if (mode == OPEN_SECOND_WINDOW) {
            FreeZeroed(doc->SecondView);
            doc->SecondView = nullptr;
        } else if (!doc->BufferKind && !doc->Window) {
            // The slot stays free: let go of what the load took with it,
            // the open file above all.
            FreeDocumentBlocks(doc);
            CloseDocumentFile(doc);
        }
        doc->Opening = 0;
        return OPENDOC_FAILED;
    }
    if (mode == OPEN_SECOND_WINDOW) SetDocumentCaption(window, doc);
    if (ToolBarWindow) UpdateWindow(ToolBarWindow);
    if (StatusBarWindow) UpdateWindow(StatusBarWindow);
    SetFocus(window);
    UpdateWindow(window);
    doc->Opening = 0;
    MSG peek;
    PeekMessage(&peek, 0, 0, 0, PM_NOREMOVE);

    // Without a current document the remaining steps, macros included, are skipped, yet the open
    // still counts as done.
    if (hasHistory && !RestoreRememberedPlace(window, mode, line, remembered)) return OPENDOC_DONE;
    if (doc->BufferKind == 0) {
        // Runs after the restore, so modes 1 and 2 override the input method state put back there.
        if (doc->OpenImeMode == 1) SetDocumentImeOpen(doc, 0);
        else if (doc->OpenImeMode == 2) SetDocumentImeOpen(doc, 1);
    }
    SetActivateClickFlag(0);
    if (!AutoMacrosDisabled) {
        RunAutoOpened();
        RunAutoOpenedSeries(1);
    }
    return OPENDOC_DONE;
}
