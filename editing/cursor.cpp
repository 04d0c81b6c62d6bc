// Cursor movement.  Stand-in: the commands are not built yet.
#include "editing/cursor.h"

#include "editing/commands.h"
#include "editing/view.h"
#include "textstore/rows.h"

[[maybe_unused]] static const char Version[] = "@(#)cursor.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void MoveBeginningLine(Document*) { CommandErrorFlag = 1; }
void MoveDownChar(Document*) { CommandErrorFlag = 1; }
void MoveEndLine(Document*) { CommandErrorFlag = 1; }
void MoveLeftChar(Document*) { CommandErrorFlag = 1; }
void MoveLeftLine(Document*) { CommandErrorFlag = 1; }
void MoveRightChar(Document*) { CommandErrorFlag = 1; }
void MoveRightLine(Document*) { CommandErrorFlag = 1; }
void MoveUpChar(Document*) { CommandErrorFlag = 1; }

// Stand-in: moves one row without the margin scroll or the sticky column.
int MoveCursorDownRow(Document* doc)
{
    if (!EnsureRowLoaded(doc, doc->CursorRow + 1)) return 0;
    doc->CursorRow++;
    KeepCursorInView(doc);
    return 1;
}

// Stand-in: moves one row without the margin scroll or the sticky column.
int MoveCursorUpRow(Document* doc)
{
    if (doc->CursorRow <= 0) return 0;
    doc->CursorRow--;
    KeepCursorInView(doc);
    return 1;
}

// Stand-in: the arrow keys are never accelerated yet.
int KeyRepeatVerticalActive() { return 0; }
// Stand-in: the arrow keys are never accelerated yet.
int KeyRepeatHorizontalActive() { return 0; }
// Stand-in: there is no hold state to clear yet.
void ClearKeyRepeatMode() {}
// Stand-in: there is no hold state to clear yet.
void StopKeyRepeat() {}
// Stand-in: there is no hold state to arm yet.
void SetKeyRepeatStartTime() {}
