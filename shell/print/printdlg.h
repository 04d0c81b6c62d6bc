// Printing: the command handlers.
#pragma once

#include "textstore/document.h"

void FilePrint(Document* doc);
