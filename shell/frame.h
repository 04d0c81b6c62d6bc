// The frame window: the command handlers.
#pragma once

#include "textstore/document.h"

void ModeSetAllWindow(Document* doc);
void ModeSetFormat(Document* doc);
