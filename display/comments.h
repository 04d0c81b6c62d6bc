// Comment states carried across lines.
#pragma once

#include <cstdint>

#include "textstore/document.h"

// 1 when visible line flags changed and the window was invalidated.
int UpdateCommentState(Document* doc, int32_t firstRow, int32_t endRow);
