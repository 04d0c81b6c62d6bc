// The line reader.  Keeps the 64 KB read buffer, a pending lead byte pushed
// back by a converter, and the carry buffer holding the unconverted rest of
// the last piece.  Promise: the pieces it returns, joined, are exactly the
// bytes of the source; a CR LF pair is never split between two pieces, and an
// ESC is never the last byte of a piece cut for room.
#include "textstore/linereader.h"

#include <cstdlib>
#include <cstring>

#include "textstore/errorlog.h"
#include "textstore/kanjiconv.h"

[[maybe_unused]] static const char Version[] = "@(#)linereader.cpp version=1";

static uint8_t* ReadBuffer;     // READ_BUFFER_SIZE bytes and room to give a CR back
static int Remaining;           // unreturned bytes in ReadBuffer
static int Position;            // where they start
static int PendingByte = -1;
static uint8_t* CarryBuffer;    // LINE_BUFFER_SIZE bytes
static int CarryCount;
static bool PieceCut;
static bool ReadFailed;  // a read of the source failed: not its end

static const char* TextSource;
static uint32_t TextSize;
static uint32_t TextOffset;
static bool TextEndsAtNul;

static uint8_t InputLine[LINE_BUFFER_SIZE];
static uint8_t OutputLine[LINE_BUFFER_SIZE];

BOOL AllocReadBuffers() {
    if (!ReadBuffer) ReadBuffer = static_cast<uint8_t*>(std::calloc(1, READ_BUFFER_SIZE + 16));
    if (!CarryBuffer) CarryBuffer = static_cast<uint8_t*>(std::calloc(1, LINE_BUFFER_SIZE));
    if (ReadBuffer && CarryBuffer) return TRUE;
    LOG_ERROR0();
    return FALSE;
}

void FreeReadBuffers() {
    std::free(ReadBuffer);
    std::free(CarryBuffer);
    ReadBuffer = nullptr;
    CarryBuffer = nullptr;
}

void ResetLineReader() {
    Remaining = 0;
    Position = 0;
    PendingByte = -1;
    CarryCount = 0;
    PieceCut = false;
    ReadFailed = false;
}

bool LineReaderFailed() { return ReadFailed; }

void SetReaderText(const char* text, uint32_t size, bool endAtNul) {
    TextSource = text;
    TextEndsAtNul = endAtNul;
    TextSize = size;
    TextOffset = 0;
}

bool LastPieceWasCut() { return PieceCut; }

// Reads up to READ_BUFFER_SIZE bytes of the source into the read buffer.
static int FillReadBuffer(int source) {
    int got = 0;
    if (source == READ_SOURCE_TEXT) {
        if (!TextSource) return 0;
        uint32_t left = TextSize - TextOffset;
        got = left < READ_BUFFER_SIZE ? int(left) : READ_BUFFER_SIZE;
        if (TextEndsAtNul) {
            const void* nul = std::memchr(TextSource + TextOffset, 0, size_t(got));
            if (nul) got = int(static_cast<const char*>(nul) - (TextSource + TextOffset));
            if (got == 0) TextSize = TextOffset;
        }
        std::memcpy(ReadBuffer, TextSource + TextOffset, size_t(got));
        TextOffset += uint32_t(got);
    } else if (source >= 0) {
        UINT n = _lread(HFILE(source), ReadBuffer, READ_BUFFER_SIZE);
        if (n == UINT(HFILE_ERROR)) {
            ReadFailed = true;
            n = 0;
        }
        got = int(n);
    }
    Position = 0;
    Remaining = got;
    return got;
}

// ReadRawLine's work.  With at given, a piece that lies whole in the read
// buffer is not copied: *at points at it there (valid until the next read),
// else at buffer.
static int ReadRawPiece(int source, uint8_t* buffer, int room, const uint8_t** at) {
    if (at) *at = buffer;
    PieceCut = false;
    if (source == READ_SOURCE_RESET) {
        ResetLineReader();
        return 0;
    }
    if (!ReadBuffer || !CarryBuffer) return 0;
    int placed = 0;
    if (CarryCount) {
        int take = CarryCount < room ? CarryCount : room;
        std::memcpy(buffer, CarryBuffer, size_t(take));
        std::memmove(CarryBuffer, CarryBuffer + take, size_t(CarryCount - take));
        CarryCount -= take;
        placed = take;
        if (CarryCount || buffer[placed - 1] == '\n' || buffer[placed - 1] == '\r') {
            PieceCut = CarryCount != 0;
            return placed;
        }
    } else if (PendingByte >= 0 && room > 0) {
        buffer[placed++] = uint8_t(PendingByte);
        PendingByte = -1;
    }
    for (;;) {
        if (Remaining == 0 && FillReadBuffer(source) == 0) return placed;
        const uint8_t* p = ReadBuffer + Position;
        int left = room - placed;
        // First line end among the buffered bytes.
        int end = -1;
        bool crLast = false;
        const void* lf = std::memchr(p, '\n', size_t(Remaining));
        int limit = lf ? int(static_cast<const uint8_t*>(lf) - p) : Remaining;
        const void* cr = std::memchr(p, '\r', size_t(limit));
        if (cr) {
            int k = int(static_cast<const uint8_t*>(cr) - p);
            if (k + 1 < Remaining) {
                end = p[k + 1] == '\n' ? k + 2 : k + 1;
            } else {
                crLast = true;
                end = k + 1;
            }
        } else if (lf) {
            end = limit + 1;
        }
        if (end >= 0) {
            if (crLast) {
                // The CR is the last buffered byte: the next byte decides.
                if (end > left) {
                    end = -1;
                } else {
                    std::memcpy(buffer + placed, p, size_t(end));
                    placed += end;
                    Position += end;
                    Remaining -= end;
                    if (FillReadBuffer(source) > 0 && ReadBuffer[0] == '\n') {
                        if (placed < room) {
                            buffer[placed++] = '\n';
                            Position = 1;
                            Remaining -= 1;
                        } else {
                            // CR LF does not fit: give the CR back.
                            --placed;
                            std::memmove(ReadBuffer + 1, ReadBuffer, size_t(Remaining));
                            ReadBuffer[0] = '\r';
                            ++Remaining;
                            PieceCut = true;
                        }
                    }
                    return placed;
                }
            }
            if (end >= 0 && end <= left) {
                if (at && placed == 0)
                    *at = p;
                else
                    std::memcpy(buffer + placed, p, size_t(end));
                placed += end;
                Position += end;
                Remaining -= end;
                return placed;
            }
        }
        if (end < 0 && Remaining <= left) {
            std::memcpy(buffer + placed, p, size_t(Remaining));
            placed += Remaining;
            Remaining = 0;
            continue;
        }
        // The room runs out before the line ends.  Never end on the first
        // byte of a line end, and never cut an escape sequence after its ESC.
        int take = left;
        if (take > 0 && p[take - 1] == '\r') --take;  // the CR of a CR LF
        if (take > 0 && p[take - 1] == 0x1B) {
            --take;
        } else if (take > 1 && p[take - 2] == 0x1B) {
            take -= 2;
        }
        if (take == 0 && placed == 0) take = left;  // a room too small for any rule
        if (at && placed == 0)
            *at = p;
        else
            std::memcpy(buffer + placed, p, size_t(take));
        placed += take;
        Position += take;
        Remaining -= take;
        PieceCut = true;
        return placed;
    }
}

int ReadRawLine(int source, uint8_t* buffer, int room) { return ReadRawPiece(source, buffer, room, nullptr); }

int ReadTextLine(HFILE file, char* buffer, int n) {
    if (n > LINE_BUFFER_SIZE + 1) n = LINE_BUFFER_SIZE + 1;
    if (n < 2) return 0;
    int len = ReadRawLine(int(file), reinterpret_cast<uint8_t*>(buffer), n - 1);
    buffer[len] = 0;
    // A line longer than the buffer: the rest comes with the next read.
    if (PieceCut) LOG_ERROR("%d %d", len, n);
    return len;
}

int ReadConvertedPiece(int source, int kanjiCode, uint8_t* jisState, bool jis1Kana,
                       int* consumed) {
    const uint8_t* in;
    int n = ReadRawPiece(source, InputLine, PIECE_LIMIT, &in);
    *consumed = 0;
    if (n == 0) return 0;
    bool cut = PieceCut;
    PieceConversion c;
    if (kanjiCode == KANJI_EUC)
        c = ConvertEucPiece(in, n, cut, OutputLine);
    else if (kanjiCode == KANJI_JIS)
        c = ConvertJisPiece(in, n, cut, OutputLine, jisState, jis1Kana);
    else
        c = ConvertSjisPiece(in, n, cut, OutputLine);
    if (c.pending) {
        PendingByte = in[c.used];
    } else if (c.used < n) {
        std::memcpy(CarryBuffer, in + c.used, size_t(n - c.used));
        CarryCount = n - c.used;
    }
    *consumed = c.used;
    return c.outLength;
}

void GetLoaderLineBuffers(char** output, char** input) {
    if (output) *output = reinterpret_cast<char*>(OutputLine);
    if (input) *input = reinterpret_cast<char*>(InputLine);
}
