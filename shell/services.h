// What the text store takes from the application shell: print markup used
// by the writer when memos are stripped.
#pragma once

#include <cstdint>

void ResetMarkupNumbering();
void ExpandNumberingTags(uint16_t* length, char* text, char* attributes);
void ExpandReferenceTags(uint16_t* length, char* text, char* attributes);
