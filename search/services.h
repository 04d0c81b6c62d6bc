// What the other subsystems take from search and navigation: the Esc poll
// of long operations and the double-byte-aware substring search.
#pragma once

#include <cstdint>

struct Document;

// 1 at once while a swap problem is pending; otherwise removes one queued
// key-up and one key-down of the active document window and answers 1 when
// that key-down was Esc.
int IsEscapePressed();

// First occurrence of the NUL-terminated pattern lying wholly inside the
// first length bytes of text, never starting on the second byte of a
// double-byte character or of a 0xFF escape pair; null when none.
const char* FindTextInRange(const char* text, int length, const char* pattern);

// Asks the resident list to refresh itself (reason 1: the file history).
void PostToolListRefresh(int reason);

// Marks the outline list of a document stale.
void InvalidateOutline();
