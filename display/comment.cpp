// Comment states across lines.  Stand-in: comment states are not kept yet.
#include "display/services.h"

[[maybe_unused]] static const char Version[] = "@(#)comment.cpp version=1";

// Stand-in: does not read the document for its comment states yet.
void LoadAllForCommentState(Document*) {}

// Stand-in: rescans nothing yet and never changes a line's comment bits.
int UpdateCommentState(Document*, int32_t, int32_t) { return 0; }
