// Selections and cut buffers.
#pragma once

#include "textstore/document.h"
#include "editing/services.h"

// Command handlers.
void BlockBoxEdit(Document* doc);
void BlockBoxSelect(Document* doc);
void BlockEdit(Document* doc);
void BlockModeChange(Document* doc);
void BlockSelect(Document* doc);
void BlockSelectAll(Document* doc);
void BlockSelectEnd(Document* doc);
void BlockSelectStart(Document* doc);

// The three buffer documents (slots 20-22) at start-up and exit; the
// creator answers 0 on failure.
int CreateCutBuffers();
void FreeCutBuffers();
