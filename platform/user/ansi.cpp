// The window manager's string calls: stepping through Shift-JIS text,
// case changes of single-byte letters, character classes and wsprintf.
#include "user/wm.h"

#include <cstdarg>
#include <cstring>

// Treats text as a mix of one-byte and two-byte characters and formats printf-style strings into a
// caller's buffer. Walks run forward from a known character start, because a trail byte can have
// the value of a letter or of another lead byte. AnsiPrev is built on AnsiNext, the whole-string
// case calls hand over to the counted ones, and wsprintf only packs its arguments for wvsprintf.
// No state is kept between calls.
static bool Lead(char c) { return IsDBCSLeadByte(BYTE(c)); }

// Stays put on the NUL, so a loop must test for the end itself. A lead byte directly before the
// NUL counts as one byte, which keeps the walk from jumping over the terminator.
LPSTR AnsiNext(LPCSTR current) {
    if (!current || !*current)
        return const_cast<LPSTR>(current);
    if (Lead(current[0]) && current[1])
        return const_cast<LPSTR>(current + 2);
    return const_cast<LPSTR>(current + 1);
}

// Rescans from start, since the byte before current does not tell whether it is a trail byte. With
// the bytes 83 41 42 and current at start+2, the first step goes from 0 to 2 and the answer is
// start, not start+1.
LPSTR AnsiPrev(LPCSTR start, LPCSTR current) {
    if (!start || !current || current <= start)
        return const_cast<LPSTR>(start);
    LPCSTR p = start, prev = start;
    while (p < current) {
        prev = p;
        p = AnsiNext(p);
        // AnsiNext no longer moves once it meets a NUL, so without this a current beyond the
        // terminator would loop forever.
        if (p == prev)
            break;
    }
    return const_cast<LPSTR>(prev);
}

static char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
static char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

UINT AnsiUpperBuff(LPSTR text, UINT length) {
    for (UINT i = 0; text && i < length; ++i) {
        // The trail byte is stepped over unchanged: in 83 61 the 61 looks like 'a', and raising it
        // to 41 would make another character.
        if (Lead(text[i]) && i + 1 < length) {
            ++i;
            continue;
        }
        text[i] = Upper(text[i]);
    }
    return length;
}

UINT AnsiLowerBuff(LPSTR text, UINT length) {
    for (UINT i = 0; text && i < length; ++i) {
        if (Lead(text[i]) && i + 1 < length) {
            ++i;
            continue;
        }
        text[i] = Lower(text[i]);
    }
    return length;
}

// A value below 0x100 is a single character; otherwise a string.
LPSTR AnsiUpper(LPSTR text) {
    // The BYTE cast keeps codes from 0x80 up from being sign-extended into a large pointer value.
    if (uintptr_t(text) < 0x100)
        return reinterpret_cast<LPSTR>(uintptr_t(BYTE(Upper(char(uintptr_t(text))))));
    AnsiUpperBuff(text, UINT(std::strlen(text)));
    return text;
}

LPSTR AnsiLower(LPSTR text) {
    if (uintptr_t(text) < 0x100)
        return reinterpret_cast<LPSTR>(uintptr_t(BYTE(Lower(char(uintptr_t(text))))));
    AnsiLowerBuff(text, UINT(std::strlen(text)));
    return text;
}

BOOL IsCharAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
BOOL IsCharAlphaNumeric(char c) { return IsCharAlpha(c) || (c >= '0' && c <= '9'); }
BOOL IsCharUpper(char c) { return c >= 'A' && c <= 'Z'; }
BOOL IsCharLower(char c) { return c >= 'a' && c <= 'z'; }

// wsprintf: %[-][#][0][width][.precision][l|h](d|i|u|x|X|c|s); the output is
// at most 1024 bytes with the NUL, the original's limit.  Values without 'l'
// are ints, with 'l' 32-bit longs.
int wsprintf(LPSTR buffer, LPCSTR format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = wvsprintf(buffer, format, ap);
    va_end(ap);
    return n;
}

int wvsprintf(LPSTR buffer, LPCSTR format, va_list args) {
    constexpr size_t Limit = 1024;
    if (!buffer || !format)
        return 0;
    va_list ap;
    va_copy(ap, args);
    size_t out = 0;
    auto put = [&](char c) {
        // Keeps one byte free for the NUL. Excess output is dropped, so the returned length is
        // what was stored, at most 1023.
        if (out + 1 < Limit)
            buffer[out++] = c;
    };
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            put(*p);
            continue;
        }
        ++p;
        if (*p == '%') {
            put('%');
            continue;
        }
        bool left = false, zero = false, alt = false;
        for (;; ++p) {
            if (*p == '-') left = true;
            else if (*p == '0') zero = true;
            else if (*p == '#') alt = true;
            else break;
        }
        int width = 0;
        while (*p >= '0' && *p <= '9')
            width = width * 10 + (*p++ - '0');
        int precision = -1;
        if (*p == '.') {
            ++p;
            precision = 0;
            while (*p >= '0' && *p <= '9')
                precision = precision * 10 + (*p++ - '0');
        }
        bool isLong = false;
        if (*p == 'l' || *p == 'L') { isLong = true; ++p; }
        else if (*p == 'h') ++p;
        char tmp[40];
        const char* s = tmp;
        size_t len = 0;
        bool negative = false;
        switch (*p) {
        case 'd':
        case 'i': {
            long v = isLong ? long(int32_t(va_arg(ap, long))) : long(va_arg(ap, int));
            // Negating in unsigned arithmetic also works for the lowest value, whose positive
            // counterpart may not fit the signed type.
            unsigned long u = v < 0 ? 0UL - (unsigned long)v : (unsigned long)v;
            negative = v < 0;
            char rev[24];
            size_t n = 0;
            do { rev[n++] = char('0' + u % 10); u /= 10; } while (u);
            while (n) tmp[len++] = rev[--n];
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            unsigned long u = isLong ? (unsigned long)uint32_t(va_arg(ap, unsigned long))
                                     : (unsigned long)va_arg(ap, unsigned);
            unsigned base = *p == 'u' ? 10 : 16;
            const char* digits = *p == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
            char rev[24];
            size_t n = 0;
            do { rev[n++] = digits[u % base]; u /= base; } while (u);
            if (alt && base == 16) { tmp[len++] = '0'; tmp[len++] = *p; }
            while (n) tmp[len++] = rev[--n];
            break;
        }
        case 'c':
            tmp[0] = char(va_arg(ap, int));
            len = 1;
            break;
        case 's': {
            s = va_arg(ap, const char*);
            if (!s) s = "(null)";
            len = std::strlen(s);
            if (precision >= 0 && size_t(precision) < len)
                len = size_t(precision);
            break;
        }
        case 0:
            // The format ended inside a specification; stepping back lets the loop's ++p land on
            // the NUL again.
            --p;
            continue;
        default:
            put(*p);
            continue;
        }
        // The sign counts towards the width but is written before any zeros: %05d of -42 has a
        // body of 3 and a pad of 2, giving "-0042". With '-' the padding is spaces on the right,
        // even if '0' was given too.
        size_t body = len + (negative ? 1 : 0);
        size_t pad = size_t(width) > body ? size_t(width) - body : 0;
        if (!left && !zero)
            for (size_t i = 0; i < pad; ++i) put(' ');
        if (negative) put('-');
        if (!left && zero)
            for (size_t i = 0; i < pad; ++i) put('0');
        for (size_t i = 0; i < len; ++i) put(s[i]);
        if (left)
            for (size_t i = 0; i < pad; ++i) put(' ');
    }
    va_end(ap);
    buffer[out] = 0;
    return int(out);
}
