// Document lists: the command handlers.
#pragma once

#include "textstore/document.h"

void FileLastList(Document* doc);
void FileList(Document* doc);
