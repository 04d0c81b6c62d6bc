// Scrolling.  Stand-in: the commands are not built yet.
#include "editing/scroll.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)scroll.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void MoveScreenTop(Document*) { CommandErrorFlag = 1; }
void ScrollDown2Line(Document*) { CommandErrorFlag = 1; }
void ScrollDown2Line2Win(Document*) { CommandErrorFlag = 1; }
void ScrollDown2LineR(Document*) { CommandErrorFlag = 1; }
void ScrollDownHalfPage(Document*) { CommandErrorFlag = 1; }
void ScrollDownLine(Document*) { CommandErrorFlag = 1; }
void ScrollDownLine2Win(Document*) { CommandErrorFlag = 1; }
void ScrollDownLineR(Document*) { CommandErrorFlag = 1; }
void ScrollDownLineS(Document*) { CommandErrorFlag = 1; }
void ScrollDownPage(Document*) { CommandErrorFlag = 1; }
void ScrollLeft(Document*) { CommandErrorFlag = 1; }
void ScrollRight(Document*) { CommandErrorFlag = 1; }
void ScrollUp2Line(Document*) { CommandErrorFlag = 1; }
void ScrollUp2Line2Win(Document*) { CommandErrorFlag = 1; }
void ScrollUp2LineR(Document*) { CommandErrorFlag = 1; }
void ScrollUpHalfPage(Document*) { CommandErrorFlag = 1; }
void ScrollUpLine(Document*) { CommandErrorFlag = 1; }
void ScrollUpLine2Win(Document*) { CommandErrorFlag = 1; }
void ScrollUpLineR(Document*) { CommandErrorFlag = 1; }
void ScrollUpLineS(Document*) { CommandErrorFlag = 1; }
void ScrollUpPage(Document*) { CommandErrorFlag = 1; }
