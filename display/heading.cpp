// Heading and itemised-line recognition.
#include "display/heading.h"

// Stand-in: recognises no itemised lines yet, so no line has a hanging indent.
int GetLineHangingIndent(Document*, const char*, int) { return 0; }
