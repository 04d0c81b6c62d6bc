// Macro list dialogs: the command handlers.
#pragma once

#include "textstore/document.h"

void MacroExecMain(Document* doc);
void MacroList(Document* doc);
