// Tag jumps: the command handlers.
#pragma once

#include "textstore/document.h"
#include "search/services.h"

// Frees the tag-jump back stack at exit.
void FreeTagJumpBackStack();

// The tag file name (20 bytes and the NUL); written by macros and the
// settings reader.
inline constexpr int TAG_FILE_NAME_SIZE = 21;
extern char TagFileName[TAG_FILE_NAME_SIZE];
