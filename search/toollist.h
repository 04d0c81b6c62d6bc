// search/toollist: the command handlers.
#pragma once

#include "textstore/document.h"

// Declares four handlers, each taking a document and returning nothing.
void ModePrintToolList(Document* doc);
void ModeToolListActive(Document* doc);
void ModeToolListChange(Document* doc);
void ModeToolListMove(Document* doc);
