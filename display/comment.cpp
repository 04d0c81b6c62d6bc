// Comment states across lines.  Stand-in: comment states are not kept yet.
#include "display/comment.h"

// Stand-in: does not read the document for its comment states yet.
void LoadAllForCommentState(Document*) {}
