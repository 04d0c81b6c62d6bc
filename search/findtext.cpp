// Substring search that steps by characters: a match never starts on a
// trail byte (which may equal an ASCII byte) or inside a 0xFF escape pair.
#include "search/services.h"

#include <cstring>

#include "common/wstr.h"

[[maybe_unused]] static const char Version[] = "@(#)findtext.cpp version=1";

const char* FindTextInRange(const char* text, int length, const char* pattern)
{
    if (!text || !pattern || length < 0) return nullptr;
    size_t plen = std::strlen(pattern);
    bool units = DoubleByteMode();
    for (int i = 0; size_t(i) + plen <= size_t(length);) {
        if (std::memcmp(text + i, pattern, plen) == 0) return text + i;
        uint8_t b = uint8_t(text[i]);
        i += (units && (IsLeadByte(b) || b == 0xFF)) ? 2 : 1;
    }
    return nullptr;
}
