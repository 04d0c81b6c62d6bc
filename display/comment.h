// Comment states across lines (what the other Parts call).
#pragma once

#include "textstore/document.h"

// Reads the whole document when its language needs comment states.
void LoadAllForCommentState(Document* doc);
