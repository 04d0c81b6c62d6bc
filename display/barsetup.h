// The tool-bar settings dialog: the command handlers.
#pragma once

#include "textstore/document.h"

void ToolBarSet(Document* doc);
