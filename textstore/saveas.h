// Saving under another name and appending to a file (what saving calls).
#pragma once

#include "textstore/document.h"

// Asks for a name and saves the document under it; 1 saved, 0 not.
int SaveDocumentAs(Document* doc);

// Command handlers.
void FileAppend(Document* doc);
void FileSaveAs(Document* doc);
void FileSaveAsDelMemo(Document* doc);
