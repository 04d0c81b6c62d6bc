// Scrolling: the command handlers.
#pragma once

#include "textstore/document.h"

void MoveScreenTop(Document* doc);
void ScrollDown2Line(Document* doc);
void ScrollDown2Line2Win(Document* doc);
void ScrollDown2LineR(Document* doc);
void ScrollDownHalfPage(Document* doc);
void ScrollDownLine(Document* doc);
void ScrollDownLine2Win(Document* doc);
void ScrollDownLineR(Document* doc);
void ScrollDownLineS(Document* doc);
void ScrollDownPage(Document* doc);
void ScrollLeft(Document* doc);
void ScrollRight(Document* doc);
void ScrollUp2Line(Document* doc);
void ScrollUp2Line2Win(Document* doc);
void ScrollUp2LineR(Document* doc);
void ScrollUpHalfPage(Document* doc);
void ScrollUpLine(Document* doc);
void ScrollUpLine2Win(Document* doc);
void ScrollUpLineR(Document* doc);
void ScrollUpLineS(Document* doc);
void ScrollUpPage(Document* doc);
