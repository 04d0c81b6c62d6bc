// Line breaks and special characters.  Stand-in: the commands are not built yet.
#include "editing/linebreak.h"

#include "editing/commands.h"
#include "editing/caret.h"
#include "editing/insert.h"
#include "textstore/edit.h"
#include "textstore/rows.h"

[[maybe_unused]] static const char Version[] = "@(#)linebreak.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void CharChangeAlpha(Document*) { CommandErrorFlag = 1; }
void CharChangeJisToSjis(Document*) { CommandErrorFlag = 1; }
void CharControl(Document*) { CommandErrorFlag = 1; }
void CharDate(Document*) { CommandErrorFlag = 1; }
void CharFormFeed(Document*) { CommandErrorFlag = 1; }
void CharLine(Document*) { CommandErrorFlag = 1; }
void CharMerge(Document*) { CommandErrorFlag = 1; }
void CharPReturn(Document*) { CommandErrorFlag = 1; }
void CharReturn(Document*) { CommandErrorFlag = 1; }
void CharSplit(Document*) { CommandErrorFlag = 1; }
void CharTab(Document*) { CommandErrorFlag = 1; }
void CharTime(Document*) { CommandErrorFlag = 1; }

// Stand-in: a line break of the document's ReturnCode kind at the cursor,
// the cursor at the start of the new line; no auto-indent, no ruled lines.
void CharReturn2(Document* doc)
{
    if (!doc || !CanTypeOverSelection(doc)) return;
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) return;
    uint16_t end = doc->ReturnCode == RETURN_LF ? LINE_END_LF : doc->ReturnCode == RETURN_CR ? LINE_END_CR : LINE_END_CRLF;
    int32_t line = ri.LineNumber;
    if (doc->CursorByte > ri.Length) doc->CursorByte = int16_t(ri.Length);
    if (!SplitLineAtCursor(doc, &ri, uint16_t((ri.Line->Flags & ~LINE_END_MASK) | end))) return;
    RedrawCursorLine(doc);
    RedrawFromCursorLine(doc);
    GotoLineColumn(doc, line + 1, 0, 0x800D);
}
