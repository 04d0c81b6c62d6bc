// Print markup.  Stand-in: numbering and reference tags are left as they
// are until printing is built.
#include "shell/services.h"

[[maybe_unused]] static const char Version[] = "@(#)markup.cpp version=1";

// Stand-in: there are no numbering counters yet.
void ResetMarkupNumbering() {}

// Stand-in: does not expand numbering tags yet.
void ExpandNumberingTags(uint16_t*, char*, char*) {}

// Stand-in: does not expand reference tags yet.
void ExpandReferenceTags(uint16_t*, char*, char*) {}
