// Deletion and the deleted-text stack: the command handlers.
#pragma once

#include <cstdint>

#include "textstore/document.h"

void Delete1LineEdit(Document* doc);
void DeleteBack(Document* doc);
void DeleteChar(Document* doc);
void DeleteChar2(Document* doc);
void DeleteCharPop(Document* doc);
void DeleteCrLine(Document* doc);
void DeleteCrLine2(Document* doc);
void DeleteEndLine(Document* doc);
void DeleteEndLineCr(Document* doc);
void DeleteLine(Document* doc);
void DeleteLineCr(Document* doc);
void DeleteLinePop(Document* doc);
void DeleteLinePopPush(Document* doc);
void DeleteStartLine(Document* doc);
void DeleteWord(Document* doc);
void DeleteWordLeft(Document* doc);

// The deleted-text stack: kind 1 a string, 2 a character or line end (0x0A)
// deleted forward, 3 one deleted backward.
void PushDeletedText(int kind, const char* text, int length);
int DeletedTextCount();
// Frees the deleted-text stack at exit.
void FreeDeletedTextStack();

// Word characters of the document's text kind (ASCII letters and digits
// without a document).
bool IsWordChar(const Document* doc, uint8_t c);
// The kind of the character at text (left bytes available) and its length:
// 0 blank, 1 word, 2 double-byte, 3 particle or punctuation, 4 half-width
// kana, 5 other, 6 ruled-line element.
int CharKind(const Document* doc, const char* text, int left, int* length);
// Deletes the character (or line end) under the cursor; kind 2 and 3 push
// what was deleted, 0 pushes nothing.
void DeleteCharCore(Document* doc, int kind);
