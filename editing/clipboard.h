// The clipboard commands' side that the text store reads.
#pragma once

// Set by the clipboard paste commands while the cut buffer is to be filled
// from the clipboard's text.
extern int CutBufferFromClipboard;
