// Paste.
#pragma once

#include "textstore/document.h"

int PasteCutBuffer(Document* doc, int slot, int quoted);
