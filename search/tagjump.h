// Tag jumps: the command handlers.
#pragma once

#include "textstore/document.h"
#include "search/services.h"

// Frees the tag-jump back stack at exit.
void FreeTagJumpBackStack();
