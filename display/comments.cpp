// Comment states carried across lines.
#include "display/comments.h"

// Stand-in: rescans nothing yet and never changes a line's comment bits.
int UpdateCommentState(Document*, int32_t, int32_t) { return 0; }
