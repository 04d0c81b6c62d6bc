// Opening a file into a document and reading it into the text pool on
// demand.  LoadUpToRow is the one way to make rows beyond the loaded part
// exist; a caller that needs logical line n asks for row n + 300.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "win.h"

enum : int { OPEN_NEW = 0, OPEN_REREAD = 2 };

// Results of OpenDocumentFile.
enum : int {
    OPENED = 0,
    OPEN_NO_TABLE = 1,
    OPEN_REREAD_FAILED = 2,
    OPEN_FAILED = 3,
    OPEN_DECLINED_NEW = 4,
    OPEN_DECLINED_BINARY = 5,
};

int LoadDocument(const char* path, Document* doc);
int OpenDocumentFile(const char* path, Document* doc, int type);
int RereadDocument(Document* doc);
int DetectKanjiCode(const char* path, HFILE file, int forced);
int ConfirmBinaryFile(Document* doc);
// row: 1 = one read-ahead step, -1 = everything.  1 normally, 0 when
// reading was broken off.
int LoadUpToRow(Document* doc, int32_t row);
// Takes how the document's file stands (read through file, open) as the
// source its unread rest comes from; all 0 for no file.
void RecordSourceIdentity(Document* doc, HFILE file);
// Whether file is still the source as recorded: the same file, size and
// modification time.  A source not yet recorded (the document is read
// again from the start) is taken as it stands.
bool SourceUnchanged(Document* doc, HFILE file);
// The question when the unread rest of a partly loaded file cannot be read
// (the seek failed, or changed: the file is no longer the one opened).
// True to retry, the file closed to be opened afresh; false when the user
// gave up: what was read stays, the document counts as fully loaded (with
// SourceChanged for a changed file), and the user was told that the rest
// is dropped.
bool RetryUnreadableRest(Document* doc, bool changed);
// Closes the document's file (FileHandle -1 afterwards); the result of the
// close, 0 when it went well or nothing was open.
int CloseDocumentFile(Document* doc);
// Closes it again after a read or a save when files are not kept open.
void CloseDocumentFileIfNotKept(Document* doc);
