// Saving under another name and appending to a file.
#pragma once

#include "textstore/document.h"

// Saves the document under name, or under a name asked for when null; with
// StripMemos a copy without memo text, the document keeping its name.  1
// saved (or, without memos, the name was the document's own), 0 not.
int SaveDocumentAs(Document* doc, const char* name);
// Appends the document, or its selection, to the end of the file name
// (asked for when null); 1 appended, 0 not, the file left as it was.
int AppendDocumentToFile(Document* doc, const char* name);

// Command handlers.
void FileAppend(Document* doc);
void FileSaveAs(Document* doc);
void FileSaveAsDelMemo(Document* doc);
