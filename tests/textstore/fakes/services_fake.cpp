// Small fakes of the services the text store takes from the folders above
// it, so that its tests link the text store alone.  They keep the values
// the store reads, move the cursor plainly and record what was asked of
// them; nothing is drawn, no macro runs, and the status line is a string.
#include "textstore/fakes/services_fake.h"

#include <cstdarg>
#include <cstdio>

#include "display/services.h"
#include "editing/services.h"
#include "macrohost/services.h"
#include "search/services.h"
#include "shell/services.h"
#include "textstore/rows.h"
#include "textstore/swapfile.h"

// Defines the variables and functions the text store links against, with just enough behaviour for
// its tests. Cursor moves meet in GotoRow, which reads the row count of the document, and the
// offset conversions use the store's own row functions. Drawing, event macros and list refreshes
// add to counters in FakeCalls, and status text ends up there as a string. Most other services do
// nothing or return a fixed value.
FakeServiceCalls FakeCalls;

// ---------------------------------------------------------------------------
// The shell

HWND FrameWindow = 0;
HWND MdiClientWindow = 0;
HWND ActiveDocumentWindow = 0;
HWND ResidentListWindow = 0;
char ProgramDirectory[256] = "";
char WorkDirectory[256] = "";
int DebugMode = 0;
int ReadOnlyStartSwitch = 0;
HINSTANCE hInstance = 0;
uint16_t CommonDialogHelpId = 0;
uint16_t LastDialogResult = 0;
int SystemFontWidth = 8;
int SystemFontHeight = 16;
FrameRectRecord FrameNormalRect = {};

// An empty directory name reads as the current directory, so callers can append a file name
// without a test setting one.
const char* GetProgramDirectory() { return ProgramDirectory[0] ? ProgramDirectory : "."; }
void OpenContextHelp(uint16_t context) { FakeCalls.helpContext = context; }
void SetActivateClickFlag(int) {}
int IniErrorLogPrintf(const char*, ...) { return 1; }
int IsExternalCommandDefined(int) { return 0; }
const char* CapturedOutputPath() { return ""; }
void ResetMarkupNumbering() {}
void ExpandNumberingTags(uint16_t*, char*, char*) {}
void ExpandReferenceTags(uint16_t*, char*, char*) {}

// ---------------------------------------------------------------------------
// Commands and editing

Document* CurrentDocument = nullptr;
int CommandErrorFlag = 0;
int CutBufferFromClipboard = 0;

// The redraw functions share one counter, so a test can tell that something was redrawn but not
// which call asked for it.
void InvalidateDocument(Document*) { FakeCalls.redraws++; }
void RedrawCursorLine(Document*) { FakeCalls.redraws++; }
void RedrawFromCursorLine(Document*) { FakeCalls.redraws++; }
void RedrawAfterEdit(Document*, int32_t, uint16_t) { FakeCalls.redraws++; }
void UpdateTextTopOffset(Document*) {}
void LayoutDocumentWindow(Document*) {}
int LineSpacingPixels(int, int fontHeight) { return fontHeight; }
int CollectMarkedLinesForHistory(Document*, int32_t* marks, int n)
{
    // An empty list is a leading -1 and a count of 0; with n at 0 the array is not touched.
    if (n > 0) marks[0] = -1;
    return 0;
}
int16_t ExecuteInput(HWND, unsigned, int) { return 1; }
Document* MakeActiveDocumentCurrent() { return CurrentDocument; }

int32_t GotoRow(Document* doc, int32_t row, uint16_t)
{
    // The upper bound must come first: in a document without rows it gives -1, which the next test
    // lifts to 0. With five rows, 9 becomes 4 and -3 becomes 0.
    if (row >= doc->RowCount) row = doc->RowCount - 1;
    if (row < 0) row = 0;
    doc->CursorRow = row;
    return row;
}

int32_t GotoLineColumn(Document* doc, int32_t line, int column, uint16_t flags)
{
    // A line that cannot be found has a negative row; INT32_MAX then makes GotoRow stop at the
    // last row.
    int32_t row = GotoRow(doc, LineToRow(doc, line) < 0 ? INT32_MAX : LineToRow(doc, line), flags);
    // Columns count from 1, so column 5 is byte 4, and 0 or less is byte 0. The byte is not
    // checked against the line length, and the cursor stays on the row found above even if the
    // column lies on a later one.
    doc->CursorByte = int16_t(column > 0 ? column - 1 : 0);
    return row;
}

void ClampCursorToDocument(Document* doc) { GotoRow(doc, doc->CursorRow, 0); }

int RowColumnToLineOffset(Document* doc, int byteInRow, int32_t row)
{
    RowInfo ri;
    if (!GetRowInfo(doc, row, 1, &ri, nullptr) || !ri.Text) return byteInRow;
    // The row text points into the text of its line, so the difference is where the row starts:
    // byte 5 of a row starting at 80 is offset 85. A row that cannot be read returns the value
    // unchanged.
    return int(ri.Text - LineText(ri.Line)) + byteInRow;
}

int LineOffsetToRowColumn(Document* doc, int lineOffset, int32_t row, int* rowIndex)
{
    // No other row is searched: the index is 0, and an offset ahead of the given row comes out
    // negative. The pointer may be null.
    if (rowIndex) *rowIndex = 0;
    RowInfo ri;
    if (!GetRowInfo(doc, row, 1, &ri, nullptr) || !ri.Text) return lineOffset;
    return lineOffset - int(ri.Text - LineText(ri.Line));
}

void CancelSelection(Document* doc)
{
    doc->SelectState = 0;
    doc->BoxMode = 0;
}
int CutSelection(Document*, int, int, int) { return 0; }
int PasteCutBuffer(Document*, int, int) { return 0; }
int SetDocumentImeOpen(Document*, int) { return 0; }
void SetDocumentMouseCursor(Document*) {}
void ShowMousePointer(int) {}

// ---------------------------------------------------------------------------
// The display

HWND ToolBarWindow = 0;
HWND StatusBarWindow = 0;

// The null test is needed because a std::string cannot be assigned from a null pointer.
static void Status(const char* text) { FakeCalls.status = text ? text : ""; }
void ShowStatusMessage(const char* text) { Status(text); }
void ShowStatusMessageF(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 511 bytes and still terminated.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Status(text);
}
void ClearStatusMessage() { Status(""); }
void UpdateStatusBar() {}
// Eight pixels for each byte, as in SystemFontWidth, so a double-byte character is 16 wide; the
// text itself is not read.
int GetTextPixelWidth(Document*, const char*, int count) { return count * 8; }
void SelectMeasureFont(Document*) {}
int GetLineHangingIndent(Document*, const char*, int) { return 0; }
void ApplyDocumentFont(Document*) {}
void SetDocumentFont(Document*, const char*, int) {}
void SetDocumentFontNoRedraw(Document*, const char*, int) {}
void LoadAllForCommentState(Document*) {}

// ---------------------------------------------------------------------------
// The macro host

int MacroRunning = 0;
int16_t AutoMacrosDisabled = 0;

// Three of the macro entry points count as events; RunAutoOpened and its series form leave the
// counter alone.
void RunAutoOpen(Document*) { FakeCalls.eventMacros++; }
int RunAutoOpenSeries(Document*, int)
{
    FakeCalls.eventMacros++;
    return 0;
}
void RunRegisteredAutoSaved(Document*) { FakeCalls.eventMacros++; }
int RunAutoOpened() { return 0; }
int RunAutoOpenedSeries(int) { return 0; }

// ---------------------------------------------------------------------------
// Search

// As the real poll: at once while a swap problem is pending.
int IsEscapePressed() { return SwapErrorPending || SwapSpaceWarning || FakeCalls.escapePressed; }
void PostToolListRefresh(int) { FakeCalls.listRefreshes++; }
void InvalidateOutline() {}
void ForceRecentListRefresh() {}
