// The Shift-JIS string routines on arbitrary bytes: no routine reads or
// writes outside its string, and the narrowed lead-byte tests agree with a
// plain scan by characters from the start.
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/wstr.h"
#include "search/services.h"
#include "textstore/scratch.h"

static int PlainScan(const uint8_t* s, int n, bool escape)
{
    int i = 0;
    while (i < n) i += (IsLeadByte(s[i]) || (escape && s[i] == 0xFF)) ? 2 : 1;
    return i == n + 1 ? 2 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 512) return 0;
    std::vector<char> s(data, data + size);
    s.push_back(0);
    size_t len = std::strlen(s.data());
    const uint8_t* u = reinterpret_cast<const uint8_t*>(s.data());

    // Without a NUL inside, the narrowed test is the plain scan.
    for (size_t n = 0; n <= len; n++) {
        if (StrEndsInLeadByte(s.data(), uint16_t(n)) != PlainScan(u, int(n), false)) __builtin_trap();
        if (EndsInLeadByte(s.data(), int16_t(n)) != PlainScan(u, int(n), true)) __builtin_trap();
    }
    StrChrDbcs(s.data(), '\\');
    StrRChrDbcs(s.data(), '|');
    if (len) {
        const char pattern[2] = {s[len / 2], 0};
        FindTextInRange(s.data(), int(len), pattern);
    }

    std::vector<char> t(s);
    StrUprDbcs(t.data());
    StrTrim(t.data());
    for (size_t n = 0; n <= len; n += 7) {
        std::vector<char> c(s.begin(), s.end());
        c.resize(len + 2, 0);
        StrTruncateDbcs(c.data(), uint16_t(n));
        size_t cut = std::strlen(c.data());
        if (cut > n) __builtin_trap();
        // Never ends inside a double-byte character.
        if (PlainScan(reinterpret_cast<const uint8_t*>(c.data()), int(cut), false) == 2) __builtin_trap();
    }
    return 0;
}
