// Heading and itemised-line recognition.
#include "display/heading.h"

[[maybe_unused]] static const char Version[] = "@(#)heading.cpp version=1";

// Stand-in: recognises no itemised lines yet, so no line has a hanging indent.
int GetLineHangingIndent(Document*, const char*, int) { return 0; }

// Stand-in: no row has a hanging indent yet.
int GetRowHangingIndent(Document*, const RowInfo*) { return 0; }

// Stand-in: recognises no headings yet.
int GetHeadingKind(Document*, const char*, int) { return -1; }
