// Shift-JIS (code page 932) and Unicode, for the places where the layer meets
// Linux: glyph look-up, the X clipboard, file names from the desktop.
// The table behind these is generated at build time from the C library's
// CP932 converter, so it does not depend on the run-time locale.
// The conversions are strict: a byte sequence or code point that has no
// counterpart is reported, never dropped or replaced silently (the one
// that replaces says how many it replaced).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// Decodes the character at s (n bytes available): returns its length in bytes
// (1 or 2) and sets *cp; returns 0 when the bytes are not valid CP932.
int SjisDecode(const unsigned char* s, size_t n, char32_t* cp);

// Encodes one code point into out: returns the number of bytes (1 or 2), or 0
// when CP932 has no such character.
int SjisEncode(char32_t cp, unsigned char out[2]);

// Whole strings.  On failure the result is false and *badOffset (when given)
// is the offset of the first byte that could not be converted.
bool SjisToUtf8(std::string_view sjis, std::string* utf8, size_t* badOffset = nullptr);
bool Utf8ToSjis(std::string_view utf8, std::string* sjis, size_t* badOffset = nullptr);

// For text taken in from other programs: what has a counterpart is
// converted, each character (or invalid byte) without one becomes the geta
// mark 〓; the result is how many did.
int Utf8ToSjisReplacing(std::string_view utf8, std::string* sjis);

}  // namespace plat
