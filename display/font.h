// Fonts of documents (what the other Parts call).
#pragma once

#include "textstore/document.h"

void ApplyDocumentFont(Document* doc);
