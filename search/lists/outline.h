// Outline lists and the List commands: the command handlers.
#pragma once

#include "textstore/document.h"
#include "search/services.h"

// Frees the outline store at exit.
void FreeOutline();
