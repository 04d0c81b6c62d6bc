// Comment states across lines (what the other Parts call).
#pragma once

#include <cstdint>

#include "textstore/document.h"

// Reads the whole document when its language needs comment states.
void LoadAllForCommentState(Document* doc);
// 1 when visible line flags changed and the window was invalidated.
int UpdateCommentState(Document* doc, int32_t firstRow, int32_t endRow);
