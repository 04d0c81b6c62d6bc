// Scrolling: the row primitives that move the view (and the cursor with
// it), the command cores, the reference window and the command handlers.
#pragma once

#include "textstore/document.h"

// Each answers the rows it could not scroll.
int ScrollUpRows(Document* doc, int n, int repaintAll);
int ScrollDownRows(Document* doc, int n, int repaintAll);
// The rows the view is short of move the cursor instead.
int ScrollUpBy(Document* doc, int n, int repaintAll);
int ScrollDownBy(Document* doc, int n, int repaintAll);
// The same on the document window below the topmost one.
void ScrollOtherWindow(int up, int n, int repaintAll);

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
