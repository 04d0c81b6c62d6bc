// File information: the command handlers.
#pragma once

#include "textstore/document.h"

void FileInformation(Document* doc);
