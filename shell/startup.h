// Start-up and shutdown: the command handlers.
#pragma once

#include "textstore/document.h"

void ModeDebug(Document* doc);
