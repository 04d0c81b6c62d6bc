// Replace: the command handlers.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "search/services.h"

// 1 while the replace confirmation waits for the user; written by the
// replace commands.
extern int16_t ConfirmDialogOpen;
