// Shift-JIS (CP932) <-> Unicode, by the tables generated at build time.
// Decoding looks a byte or byte pair up directly; encoding searches the
// sorted list of code points.  Nothing is dropped: a failure is reported
// with the offset of the first byte that could not be converted.
#include "plat/unicode.h"

#include <algorithm>
#include <cstdint>

namespace {

#include "kernel/cp932table.inc"

constexpr uint16_t kNone = 0xFFFF;

bool IsLeadByte(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

int LeadIndex(unsigned b) { return b <= 0x9F ? (int)b - 0x81 : (int)b - 0xE0 + 31; }

void AppendUtf8(std::string* out, char32_t cp) {
    if (cp < 0x80) {
        out->push_back((char)cp);
    } else if (cp < 0x800) {
        out->push_back((char)(0xC0 | (cp >> 6)));
        out->push_back((char)(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back((char)(0xE0 | (cp >> 12)));
        out->push_back((char)(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back((char)(0x80 | (cp & 0x3F)));
    } else {
        out->push_back((char)(0xF0 | (cp >> 18)));
        out->push_back((char)(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back((char)(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back((char)(0x80 | (cp & 0x3F)));
    }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// Returns the length of the sequence at s, 0 when it is not valid.
int DecodeUtf8(const unsigned char* s, size_t n, char32_t* cp) {
    unsigned b = s[0];
    int len;
    char32_t v;
    char32_t min;
    if (b < 0x80) { *cp = b; return 1; }
    if (b >= 0xC2 && b <= 0xDF) { len = 2; v = b & 0x1F; min = 0x80; }
    else if (b >= 0xE0 && b <= 0xEF) { len = 3; v = b & 0x0F; min = 0x800; }
    else if (b >= 0xF0 && b <= 0xF4) { len = 4; v = b & 0x07; min = 0x10000; }
    else return 0;
    if ((size_t)len > n) return 0;
    for (int i = 1; i < len; i++) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        v = v << 6 | (s[i] & 0x3F);
    }
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    *cp = v;
    return len;
}

}  // namespace

namespace plat {

int SjisDecode(const unsigned char* s, size_t n, char32_t* cp) {
    if (n == 0) return 0;
    unsigned b = s[0];
    if (!IsLeadByte(b)) {
        if (kSingleByte[b] == kNone) return 0;
        *cp = kSingleByte[b];
        return 1;
    }
    if (n < 2 || s[1] < 0x40 || s[1] > 0xFC) return 0;
    uint16_t v = kDoubleByte[LeadIndex(b)][s[1] - 0x40];
    if (v == kNone) return 0;
    *cp = v;
    return 2;
}

int SjisEncode(char32_t cp, unsigned char out[2]) {
    if (cp > 0xFFFF) return 0;
    const EncodePair* end = kEncode + sizeof kEncode / sizeof kEncode[0];
    const EncodePair* p = std::lower_bound(kEncode, end, cp,
        [](const EncodePair& e, char32_t c) { return e.cp < c; });
    if (p == end || p->cp != cp) return 0;
    if (p->code < 0x100) {
        out[0] = (unsigned char)p->code;
        return 1;
    }
    out[0] = (unsigned char)(p->code >> 8);
    out[1] = (unsigned char)p->code;
    return 2;
}

bool SjisToUtf8(std::string_view sjis, std::string* utf8, size_t* badOffset) {
    std::string out;
    out.reserve(sjis.size() * 3 / 2);
    const auto* s = reinterpret_cast<const unsigned char*>(sjis.data());
    for (size_t i = 0; i < sjis.size();) {
        char32_t cp;
        int len = SjisDecode(s + i, sjis.size() - i, &cp);
        if (len == 0) {
            if (badOffset) *badOffset = i;
            return false;
        }
        AppendUtf8(&out, cp);
        i += (size_t)len;
    }
    *utf8 = std::move(out);
    return true;
}

// UTF-8 -> CP932; a character without a counterpart stops the conversion
// (-1, its offset in *badOffset) or, with replace, becomes 〓 and is counted.
static int EncodeUtf8Text(std::string_view utf8, std::string* sjis, bool replace, size_t* badOffset) {
    std::string out;
    out.reserve(utf8.size());
    int replaced = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp;
        int len = DecodeUtf8(s + i, utf8.size() - i, &cp);
        unsigned char bytes[2];
        int n = len ? SjisEncode(cp, bytes) : 0;
        if (n == 0 && !replace) {
            if (badOffset) *badOffset = i;
            return -1;
        }
        if (n == 0) {
            out += "\x81\xAC";  // 〓
            replaced++;
        } else {
            out.append(reinterpret_cast<const char*>(bytes), (size_t)n);
        }
        i += len ? (size_t)len : 1;
    }
    *sjis = std::move(out);
    return replaced;
}

bool Utf8ToSjis(std::string_view utf8, std::string* sjis, size_t* badOffset) {
    return EncodeUtf8Text(utf8, sjis, false, badOffset) >= 0;
}

int Utf8ToSjisReplacing(std::string_view utf8, std::string* sjis) { return EncodeUtf8Text(utf8, sjis, true, nullptr); }

}  // namespace plat
