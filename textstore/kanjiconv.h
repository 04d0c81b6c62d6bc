// Character codes of text files: detection from a file's first bytes, the
// conversion of one raw piece of a line into the internal Shift-JIS, and the
// conversion of internal lines back into Shift-JIS, EUC-JP or JIS.
//
// Internal text is Shift-JIS; a byte that is not valid in the file's code is
// kept as the pair 0xFF, byte (the escape), so that writing the text back in
// the code it was read in restores every byte.  All routines are pure: they
// work on caller buffers and read only the character classes and the escape
// switch.
#pragma once

#include <cstddef>
#include <cstdint>

#include "textstore/document.h"  // KANJI_*, LINE_END_*

// Shift states of a JIS source (Document.JisState).
enum : uint8_t { JIS_ROMAN = 0, JIS_KANJI = 1, JIS_KANA = 2 };

constexpr int DETECT_SIZE = 4096;       // bytes examined by the detection
constexpr int BINARY_CHECK_SIZE = 1024; // bytes examined by the binary test
constexpr int PIECE_LIMIT = 2000;       // raw bytes per piece; output stops past it
constexpr uint8_t ESCAPE_BYTE = 0xFF;

// The 0xFF escape switch; option -E turns it off (and the double-byte
// handling with it, through the character classes).
void SetEscapeSwitch(bool on);
bool EscapeSwitchOn();

// Shift-JIS lead and trail byte tests by the character classes.
bool IsSjisLead(uint8_t b);
bool IsSjisTrail(uint8_t b);

// Steps of the detection that look at the bytes themselves (NUL, ESC, the
// Shift-JIS and EUC-JP validity, line ends): 1, 2 or 3.
int DetectKanjiCodeInBytes(const uint8_t* data, size_t n);

// The binary-file test on the first bytes of a file (at most 1,024 used).
bool LooksBinary(const uint8_t* data, size_t n, int kanjiCode);

// Result of converting one raw piece.
struct PieceConversion {
    int outLength;   // bytes written to the output
    int used;        // input bytes converted; in[used..n) are not
    bool pending;    // the one unconverted byte is a lead byte to push back
};

// Converts a raw piece of n bytes (a line with its line end, or a part of a
// long line when cut is set) into out, which must hold PIECE_LIMIT + 8 bytes.
// Conversion stops once the output passes PIECE_LIMIT bytes.
PieceConversion ConvertSjisPiece(const uint8_t* in, int n, bool cut, uint8_t* out);
// The same conversion a byte at a time, with no scan ahead: what the fast
// road of ConvertSjisPiece must agree with.
PieceConversion ConvertSjisPieceByByte(const uint8_t* in, int n, bool cut, uint8_t* out);
PieceConversion ConvertEucPiece(const uint8_t* in, int n, bool cut, uint8_t* out);
PieceConversion ConvertJisPiece(const uint8_t* in, int n, bool cut, uint8_t* out,
                                uint8_t* jisState, bool jis1Kana);

// Takes the line end off a converted piece: answers its kind and shortens *n.
int TakeLineEnd(const uint8_t* text, int* n);

// Writer side.  dst must hold 2 * n bytes (EUC-JP) or 3 * n + 3 bytes (JIS).
int RemoveEscapes(uint8_t* text, int n);
// RemoveEscapes for a Shift-JIS file: a JIS X 0212 character, kept from an
// EUC-JP file as the escaped 0x8F and the pair after it, becomes the geta
// mark, and *replaced counts it.
int RemoveEscapesForSjis(uint8_t* text, int n, int* replaced);
inline constexpr uint16_t GETA_MARK = 0x81AC;  // "〓"
int SjisToEucText(uint8_t* dst, const uint8_t* src, int n);
// The JIS writer likewise makes a JIS X 0212 character the geta mark and
// counts it in *replaced (when given).
int SjisToJisText(uint8_t* dst, const uint8_t* src, int n, int* replaced = nullptr);

// Full-width forms of the half-width katakana 0xA1..0xDF, two bytes each.
extern const char KANA_TO_FULLWIDTH[];
