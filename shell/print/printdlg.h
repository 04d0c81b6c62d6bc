// The print dialog and the print entry points.
#pragma once

#include "textstore/document.h"

// Prints (previews, or prints through the print dialog) the document with
// print format n from 0, -1 the current one; 1 done, 0 refused.
int PrintAtOnce(Document* doc, int format);
int PreviewAtOnce(Document* doc, int format);
int PrintWithFormat(Document* doc, int format);
