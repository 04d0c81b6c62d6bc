// The about box: the command handlers.
#pragma once

#include "textstore/document.h"

void VersionDialog(Document* doc);
