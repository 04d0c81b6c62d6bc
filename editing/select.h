// Selections and cut buffers.
#pragma once

#include "textstore/document.h"

void CancelSelection(Document* doc);
