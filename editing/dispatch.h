// The input dispatcher (what the other Parts call).
#pragma once

#include "textstore/document.h"

// Makes the active document window's document current and answers it
// (input kind 102); null when no document window is active.
Document* MakeActiveDocumentCurrent();
