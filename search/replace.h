// Replace: the command handlers.
#pragma once

#include "textstore/document.h"

void ReplaceRepeat(Document* doc);
void ReplaceString(Document* doc);

// 1 when a previous replacement exists; a given buffer receives its texts.
int FormatLastReplace(char* buffer);
