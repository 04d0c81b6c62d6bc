// Comment states across lines: whether each line of a C or Pascal document
// begins inside a block comment, kept in its line flags.
#pragma once

#include <cstdint>

#include "display/services.h"

// Documents with this many loaded bytes or more keep no comment states.
inline constexpr int32_t COMMENT_TRACKING_LIMIT = 1048576;

// The comment state (0, 0x10 or 0x40) at the end of a line of length
// bytes begun in state.
int CommentEndState(const Document* doc, const char* text, int length, int state);
