// Copy, cut and delete of selections.
#pragma once

#include "textstore/document.h"

int CutSelection(Document* doc, int append, int noCopy, int blank);
