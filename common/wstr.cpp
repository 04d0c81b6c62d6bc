// The character-class table and the string routines over it.  Every routine
// walks its string once, by characters: two bytes after a lead byte, one
// otherwise, so that a trail byte (which may be '\\', '|' or a letter) is
// never taken for a character of its own.  Nothing here allocates.
#include "common/wstr.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>

// Scans and edits NUL-terminated byte strings in place, with a shared class table deciding whether
// a byte stands alone or takes the next one with it. The scanning routines ask IsLeadByte at each
// step, so a change of the table by CharClassSingleByte or CharClassRestore takes effect from the
// next call. DoubleByte is kept beside the table and changes with it.
[[maybe_unused]] static const char Version[] = "@(#)wstr.cpp version=1";

// 0x81..0x9F and 0xE0..0xFC may stand first or second (0x0C). 0x40..0x7E, 0x80 and 0xA0..0xDF may
// only stand second; 0x7F may not, so it splits the trail range.
static constexpr uint8_t InitialClass(int b)
{
    if (b < 0x40) return 0x00;
    if (b <= 0x7E) return 0x08;
    if (b == 0x7F) return 0x00;
    if (b == 0x80) return 0x08;
    if (b <= 0x9F) return 0x0C;
    if (b == 0xA0) return 0x08;
    if (b <= 0xA5) return 0x0A;
    if (b <= 0xDF) return 0x09;
    if (b <= 0xFC) return 0x0C;
    return 0x00;
}

static constexpr std::array<uint8_t, 257> InitialTable()
{
    std::array<uint8_t, 257> t{};
    // The shift by one leaves t[0] zero, so the end-of-file entry has no class bits; byte 0x81 is
    // found at t[0x82].
    for (int b = 0; b < 256; b++) t[b + 1] = InitialClass(b);
    return t;
}

// Constant-initialised, so code running before main already sees it.
std::array<uint8_t, 257> CharClassWithEof = InitialTable();

static bool DoubleByte = true;

bool DoubleByteMode() { return DoubleByte; }

void CharClassRestore()
{
    CharClassWithEof = InitialTable();
    DoubleByte = true;
}

void CharClassSingleByte()
{
    for (auto& e : CharClassWithEof) e &= 0xF0;
    DoubleByte = false;
}

static bool LeadByteCheck = true;

int SetLeadByteCheck(int flag)
{
    LeadByteCheck = flag != 0;
    return flag;
}

char* StrChrDbcs(const char* s, int c)
{
    size_t len = std::strlen(s);
    int8_t want = int8_t(c);
    for (size_t i = 0; i < len;) {
        uint8_t b = uint8_t(s[i]);
        if (int8_t(b) == want) return const_cast<char*>(s + i);
        // A lead byte at the very end takes i to len + 1, which is why the loop compares with the
        // length and does not look for the terminator.
        i += IsLeadByte(b) ? 2 : 1;
    }
    return nullptr;
}

char* StrRChrDbcs(const char* s, int c)
{
    char* last = nullptr;
    for (char* p = StrChrDbcs(s, c); p; p = StrChrDbcs(p + 1, c)) last = p;
    return last;
}

static char* ChangeCase(char* s, char from, char to)
{
    for (char* p = s; *p;) {
        uint8_t b = uint8_t(*p);
        if (IsLeadByte(b)) {
            // A lone lead byte before the terminator ends the walk, as a step of two would pass
            // the terminator.
            if (!p[1]) break;
            p += 2;
            continue;
        }
        if (*p >= from && *p <= to) *p = char(*p + ('a' - 'A') * (from == 'a' ? -1 : 1));
        p++;
    }
    return s;
}

char* StrUprDbcs(char* s) { return ChangeCase(s, 'a', 'z'); }
char* StrLwrDbcs(char* s) { return ChangeCase(s, 'A', 'Z'); }

int8_t StrLastChar(const char* s)
{
    size_t len = std::strlen(s);
    return len ? int8_t(s[len - 1]) : 0;
}

int16_t StrSetLastChar(char* s, int c)
{
    size_t len = std::strlen(s);
    if (!len) return -1;
    s[len - 1] = char(c);
    return int16_t(len - 1);
}

char* StrTruncateDbcs(char* s, uint16_t n)
{
    unsigned p = 0;
    while (p < n) {
        uint8_t b = uint8_t(s[p]);
        if (!b) return s;
        if (IsLeadByte(b)) {
            // The limit falls between the two bytes: "ab" plus 0x82 0xA0 with n = 3 is cut at 2,
            // leaving "ab".
            if (p + 1 == n) {
                s[p] = 0;
                return s;
            }
            if (!s[p + 1]) return s;
            p += 2;
        } else {
            p++;
        }
    }
    s[n] = 0;
    return s;
}

char* StrPrepend(char* dst, const char* src)
{
    size_t a = std::strlen(src), b = std::strlen(dst);
    // The old text moves first, terminator included, to open a gap of a bytes; dst must have room
    // for a + b + 1.
    std::memmove(dst + a, dst, b + 1);
    std::memcpy(dst, src, a);
    return dst;
}

int StrEndsInLeadByte(const char* s, uint16_t n)
{
    if (!LeadByteCheck) return 1;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(s);
    unsigned len = n;
    if (len >= 2) {
        // No lead byte is at or below 0x80: such a byte ends a character,
        // which narrows the part that must be scanned.
        if (p[len - 1] <= 0x80) return 1;
        if (p[len - 2] <= 0x80) {
            p += len - 1;
            len = 1;
        } else {
            unsigned h = len / 2;
            if (p[h] <= 0x80) {
                p += h + 1;
                len -= h + 1;
            }
        }
    }
    unsigned i = 0;
    while (i < len) {
        if (!p[i]) return 1;
        i += IsLeadByte(p[i]) ? 2 : 1;
    }
    // Passing the end by one means that byte n - 1 is a lead byte whose partner lies beyond: 0x82
    // 0xA0 0x82 with n = 3 steps 0, 2, 4 and gives 2.
    return i == len + 1 ? 2 : 1;
}

const char* FormatThousands(int32_t value)
{
    // Shared by all calls, so a result lasts until the next one. The longest, -2,147,483,648,
    // takes 15 bytes with its terminator.
    static char result[16];
    char digits[16];
    std::snprintf(digits, sizeof digits, "%ld", long(value));
    const char* d = digits;
    char* out = result;
    if (*d == '-') *out++ = *d++;
    size_t left = std::strlen(d);
    for (bool first = true; *d; first = false, left--) {
        // left counts the digits still to copy, so 1234567 gets commas with 6 and 3 left; first
        // keeps 123 from starting with one.
        if (!first && left % 3 == 0) *out++ = ',';
        *out++ = *d++;
    }
    *out = 0;
    return result;
}

void GetDateTime(DosDate* date, DosTime* time)
{
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    std::time_t t = now.tv_sec;
    std::tm tm{};
    localtime_r(&t, &tm);
    if (date) {
        date->day = uint8_t(tm.tm_mday);
        date->month = uint8_t(tm.tm_mon + 1);
        date->year = uint16_t(tm.tm_year + 1900);
    }
    if (time) {
        time->hour = uint8_t(tm.tm_hour);
        time->minute = uint8_t(tm.tm_min);
        time->second = uint8_t(tm.tm_sec);
        time->hundredths = uint8_t(now.tv_nsec / 10000000);
    }
}

// Blank and tab lie below 0x40 and so are not trail bytes, which lets StrTrimRight go backwards
// byte by byte.
static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int8_t StrTrimRight(char* s)
{
    size_t len = std::strlen(s);
    while (len && IsBlank(s[len - 1])) s[--len] = 0;
    return len ? int8_t(s[len - 1]) : 0;
}

char* StrTrimLeft(char* s)
{
    size_t skip = 0;
    while (IsBlank(s[skip])) skip++;
    if (skip) std::memmove(s, s + skip, std::strlen(s + skip) + 1);
    return s;
}

char* StrTrim(char* s)
{
    StrTrimRight(s);
    return StrTrimLeft(s);
}
