// The buffered line reader: raw pieces of lines from a file or from a text
// in memory (the clipboard's), and their conversion into the internal
// Shift-JIS.  One reader for the whole program; it serves one source at a
// time and is not re-entered.
#pragma once

#include <cstdint>

#include "win.h"

constexpr int READ_BUFFER_SIZE = 65536;
constexpr int LINE_BUFFER_SIZE = 2148;

// Reader sources besides a file handle.
constexpr int READ_SOURCE_RESET = -1;
constexpr int READ_SOURCE_TEXT = -2;   // the text given to SetReaderText

// Start-up and exit: the read buffer and the carry buffer.
BOOL AllocReadBuffers();
void FreeReadBuffers();

// Empties the reader (before each new source).
void ResetLineReader();

// The text read by READ_SOURCE_TEXT: at most size bytes; the clipboard's
// text also ends at its first NUL.
void SetReaderText(const char* text, uint32_t size, bool endAtNul);

// Places one raw piece of a line (its line end included) into buffer, at
// most room bytes; 0 at the end of the source.  A line end is never split:
// when it does not fit, the piece ends before it.
int ReadRawLine(int source, uint8_t* buffer, int room);

// Whether a read of the source failed since the reader was reset (the
// pieces then end early, which is not the end of the source).
bool LineReaderFailed();

// Whether the last piece ended because the room ran out.
bool LastPieceWasCut();

// Reads one raw line (at most n - 1 bytes, line end included), terminates it
// and answers its length; 0 at the end of the file.  n <= LINE_BUFFER_SIZE + 1.
int ReadTextLine(HFILE file, char* buffer, int n);

// Reads and converts one piece of at most 2,000 bytes by the character code
// into the output line buffer; answers the converted length (0 at the end)
// and the raw bytes consumed from the source.  *jisState is the JIS shift
// state, kept between calls.
int ReadConvertedPiece(int source, int kanjiCode, uint8_t* jisState, bool jis1Kana,
                       int* consumed);

// The two line buffers, lent to the painter as scratch space.
void GetLoaderLineBuffers(char** output, char** input);
