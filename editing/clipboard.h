// The clipboard side of the block commands: the clipboard mode of the
// BlockClipboard commands, the export of the cut buffer as CF_TEXT and the
// refill of the cut buffer from the clipboard's text (through the loader).
#pragma once

#include "textstore/document.h"

// On only while one of the BlockClipboard commands runs.
extern int ClipboardMode;

// Runs a cut-buffer command with the clipboard mode on.
void RunInClipboardMode(Document* doc, void (*handler)(Document*));
// Hands the cut buffer to the clipboard as CF_TEXT, each line with its own
// line end (none after a piece without one); NUL bytes become blanks and
// 0xFF escape markers are dropped.
void ExportCutBufferToClipboard();
// Reads the clipboard's text into the cut buffer; 0 when it cannot.
int RefillCutBufferFromClipboard();
