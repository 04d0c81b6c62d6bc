// View upkeep around commands.
#pragma once

#include "textstore/document.h"

void ClampCursorToDocument(Document* doc);
