// Text compare: the command handlers.
#pragma once

#include "textstore/document.h"

void TextCompare(Document* doc);
