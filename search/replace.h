// Replace: the command handlers.
#pragma once

#include <cstdint>

#include "textstore/document.h"

void ReplaceRepeat(Document* doc);
void ReplaceString(Document* doc);

// 1 when a previous replacement exists; a given buffer receives its texts.
int FormatLastReplace(char* buffer);

// 1 while the replace confirmation waits for the user.
extern int16_t ConfirmDialogOpen;
