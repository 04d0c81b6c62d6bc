// Character-code detection and the conversions between the internal
// Shift-JIS (with the 0xFF escape) and the three file codes.
//
// Promise: for Shift-JIS and EUC-JP, converting any bytes in and back out
// gives the same bytes; for JIS it does so for text in the form the writer
// produces (ESC $ B ... ESC ( B, ASCII at every line end, no half-width kana).
#include "textstore/kanjiconv.h"

#include <cstring>

#include "common/wjis.h"
#include "common/wstr.h"

[[maybe_unused]] static const char Version[] = "@(#)kanjiconv.cpp version=1";

static bool EscapeOn = true;  // the escape switch

void SetEscapeSwitch(bool on) { EscapeOn = on; }
bool EscapeSwitchOn() { return EscapeOn; }

static inline bool Lead(uint8_t b) { return (CharClass[b] & CC_LEAD) != 0; }

bool IsSjisLead(uint8_t b) { return Lead(b); }
bool IsSjisTrail(uint8_t b) { return IsTrailByte(b); }

// Tables of the double-byte conversions, filled once from the shared
// routines: JIS X 0208 rows and cells 0x21-0x7E to Shift-JIS, and every
// lead and trail byte pair to JIS.
static uint16_t JisTable[94 * 94];
// The same pairs as their two Shift-JIS bytes in the order they are stored,
// copied out whole.
static uint16_t JisBytes[94 * 94];
static uint16_t SjisTable[256 * 256];
static bool TablesReady;

static void MakeTables() {
    for (int h = 0; h < 94; ++h)
        for (int l = 0; l < 94; ++l) {
            uint16_t s = JisToSjis(uint8_t(h + 0x21), uint8_t(l + 0x21));
            JisTable[h * 94 + l] = s;
            const uint8_t bytes[2] = {uint8_t(s >> 8), uint8_t(s)};
            std::memcpy(&JisBytes[h * 94 + l], bytes, 2);
        }
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) SjisTable[a * 256 + b] = SjisToJis(uint8_t(a), uint8_t(b));
    TablesReady = true;
}

static inline uint16_t JisPairToSjis(uint8_t high, uint8_t low) {
    if (high >= 0x21 && high <= 0x7E && low >= 0x21 && low <= 0x7E) return JisTable[(high - 0x21) * 94 + (low - 0x21)];
    return JisToSjis(high, low);
}

static inline uint16_t SjisPairToJis(uint8_t lead, uint8_t trail) { return SjisTable[lead * 256 + trail]; }

const char KANA_TO_FULLWIDTH[] =
    "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノ"
    "ハヒフヘホマミムメモヤユヨラリルレロワン゛゜";

int DetectKanjiCodeInBytes(const uint8_t* data, size_t n) {
    if (n == 0) return KANJI_SJIS;
    if (std::memchr(data, 0, n)) return KANJI_SJIS;
    // JIS only when an escape designates a double-byte set or half-width
    // katakana: a file whose only escapes switch to ASCII or JIS-Roman (a
    // terminal log) is taken as another code, so its bytes come back as
    // they were.
    for (size_t i = 0; i + 2 < n; ++i) {
        if (data[i] != 0x1B) continue;
        uint8_t a = data[i + 1], b = data[i + 2];
        if ((a == '$' && (b == 'B' || b == '@')) || (a == '(' && b == 'I')) return KANJI_JIS;
    }

    bool sjis = true;
    for (size_t i = 0; i + 1 < n;) {
        if (Lead(data[i])) {
            if (!IsTrailByte(data[i + 1])) {
                sjis = false;
                break;
            }
            i += 2;
        } else {
            ++i;
        }
    }
    bool euc = true;
    for (size_t i = 0; i + 1 < n;) {
        uint8_t b = data[i];
        if (b < 0x80) {
            ++i;
        } else if (b == 0x8E) {
            if (data[i + 1] < 0xA0 || data[i + 1] > 0xDF) { euc = false; break; }
            i += 2;
        } else if (b == 0x8F) {
            ++i;
        } else if (b >= 0xA1 && b <= 0xFE) {
            if (data[i + 1] < 0xA1 || data[i + 1] > 0xFE) { euc = false; break; }
            i += 2;
        } else {
            euc = false;
            break;
        }
    }
    if (sjis != euc) return euc ? KANJI_EUC : KANJI_SJIS;
    if (!sjis) return KANJI_SJIS;
    if (std::memchr(data, '\r', n)) return KANJI_SJIS;
    if (std::memchr(data, '\n', n)) return KANJI_EUC;
    return KANJI_SJIS;
}

bool LooksBinary(const uint8_t* data, size_t n, int kanjiCode) {
    if (n > BINARY_CHECK_SIZE) n = BINARY_CHECK_SIZE;
    for (size_t i = 0; i < n; ++i) {
        uint8_t b = data[i];
        if (b == 0) return true;
        if (EscapeOn && b == 0xFF) return true;
        if (kanjiCode != KANJI_EUC && (b == 0xFD || b == 0xFE)) return true;
    }
    return false;
}

// Stores b as an escape pair while the escape is on, else as it is.
static inline int PutEscaped(uint8_t* out, int o, uint8_t b) {
    if (EscapeOn) out[o++] = ESCAPE_BYTE;
    out[o++] = b;
    return o;
}

// Eight bytes at a time: the tests below say something of all eight.
constexpr uint64_t EACH_BYTE = 0x0101010101010101ull;
constexpr uint64_t HIGH_BITS = 0x8080808080808080ull;
static inline uint64_t Load8(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}
// Non-zero when a byte of w is below n (n at most 0x80).
static inline uint64_t AnyBelow(uint64_t w, uint8_t n) { return (w - EACH_BYTE * n) & ~w & HIGH_BITS; }
// Non-zero when a byte of w is c.
static inline uint64_t AnyEqual(uint64_t w, uint8_t c) { return AnyBelow(w ^ (EACH_BYTE * c), 1); }
// The lowest byte flagged in a non-zero mask of the tests above (their
// lowest flag is always right; flags above it may not be).
static inline int FirstFlagged(uint64_t mask) { return __builtin_ctzll(mask) >> 3; }
// All eight bytes are 0x21..0x7E: four JIS X 0208 pairs in the kanji state.
static inline bool FourJisPairs(uint64_t w) { return !(w & HIGH_BITS) && !AnyBelow(w, 0x21) && !AnyEqual(w, 0x7F); }
// All eight bytes are 0xA1..0xFE: four EUC-JP pairs of JIS X 0208.
static inline bool FourEucPairs(uint64_t w) {
    return (w & HIGH_BITS) == HIGH_BITS && !AnyBelow(w & ~HIGH_BITS, 0x21) && !AnyEqual(w, 0xFF);
}

// Copies the run of bytes below 0x80 starting at in[i]; answers the new i.
// Eight bytes at a time while none has its high bit set: text of short
// lines and mixed scripts has many short runs, too short for a call.
static inline int CopyAsciiRun(const uint8_t* in, int i, int n, uint8_t* out, int* o) {
    int room = PIECE_LIMIT + 1 - *o;  // output may pass the limit by one byte
    int end = n - i > room ? i + room : n;
    uint8_t* d = out + *o - i;
    int start = i;
    while (i + 8 <= end) {
        uint64_t w;
        std::memcpy(&w, in + i, 8);
        std::memcpy(d + i, &w, 8);  // the output has room for all eight
        if (w & HIGH_BITS) {
            i += FirstFlagged(w & HIGH_BITS);
            *o += i - start;
            return i;
        }
        i += 8;
    }
    while (i < end && in[i] < 0x80) {
        d[i] = in[i];
        ++i;
    }
    *o += i - start;
    return i;
}

// The byte-by-byte road from in[i], out[o]: every piece may take it.
static PieceConversion SjisPieceFrom(const uint8_t* in, int n, bool cut, uint8_t* out, int i, int o) {
    while (i < n && o <= PIECE_LIMIT) {
        uint8_t b = in[i];
        if (b < 0x80) {
            i = CopyAsciiRun(in, i, n, out, &o);
            continue;
        }
        if (Lead(b)) {
            if (i + 1 < n) {
                if (IsTrailByte(in[i + 1])) {
                    out[o++] = b;
                    out[o++] = in[i + 1];
                    i += 2;
                } else {
                    o = PutEscaped(out, o, b);
                    ++i;
                }
            } else if (cut) {
                return {o, i, true};
            } else {
                o = PutEscaped(out, o, b);
                ++i;
            }
        } else if (EscapeOn && (b == 0x80 || b >= 0xFD)) {
            o = PutEscaped(out, o, b);
            ++i;
        } else {
            out[o++] = b;
            ++i;
        }
    }
    return {o, i, false};
}

PieceConversion ConvertSjisPieceByByte(const uint8_t* in, int n, bool cut, uint8_t* out) {
    return SjisPieceFrom(in, n, cut, out, 0, 0);
}

// The length of the start of a piece whose bytes stand for themselves:
// ASCII, whole pairs, and single bytes that need no escape.  It ends
// before the first byte the byte-by-byte road would escape or hold back.
static int SjisPlainPrefix(const uint8_t* in, int n) {
    int i = 0;
    for (;;) {
        while (i + 8 <= n) {
            uint64_t high = Load8(in + i) & HIGH_BITS;
            if (high) {
                i += FirstFlagged(high);
                break;
            }
            i += 8;
        }
        while (i < n && in[i] < 0x80) ++i;
        while (i + 1 < n && Lead(in[i]) && IsTrailByte(in[i + 1])) i += 2;
        if (i >= n) return n;
        uint8_t b = in[i];
        if (b < 0x80) continue;
        if (Lead(b) || (EscapeOn && (b == 0x80 || b >= 0xFD))) return i;
        ++i;
    }
}

// Most pieces hold no byte to escape: they are scanned, and copied whole.
PieceConversion ConvertSjisPiece(const uint8_t* in, int n, bool cut, uint8_t* out) {
    if (n > PIECE_LIMIT) return SjisPieceFrom(in, n, cut, out, 0, 0);
    int i = SjisPlainPrefix(in, n);
    std::memcpy(out, in, size_t(i));
    if (i == n) return {n, n, false};
    return SjisPieceFrom(in, n, cut, out, i, i);
}

static inline bool InEucRange(uint8_t b) { return b >= 0xA1 && b <= 0xFE; }

PieceConversion ConvertEucPiece(const uint8_t* in, int n, bool cut, uint8_t* out) {
    if (!TablesReady) MakeTables();
    int o = 0;
    int i = 0;
    while (i < n && o <= PIECE_LIMIT) {
        uint8_t b = in[i];
        if (b < 0x80) {
            i = CopyAsciiRun(in, i, n, out, &o);
            continue;
        }
        // A run of JIS X 0208 pairs, the bulk of Japanese text.
        if (InEucRange(b) && i + 1 < n && InEucRange(in[i + 1])) {
            // Four pairs at a time while each would start within the limit.
            while (i + 8 <= n && o + 6 <= PIECE_LIMIT && FourEucPairs(Load8(in + i))) {
                for (int k = 0; k < 4; ++k) {
                    std::memcpy(out + o, &JisBytes[(in[i] - 0xA1) * 94 + (in[i + 1] - 0xA1)], 2);
                    o += 2;
                    i += 2;
                }
            }
            if (i + 1 >= n || o > PIECE_LIMIT || !InEucRange(in[i]) || !InEucRange(in[i + 1])) continue;
            do {
                std::memcpy(out + o, &JisBytes[(in[i] - 0xA1) * 94 + (in[i + 1] - 0xA1)], 2);
                o += 2;
                i += 2;
            } while (i + 1 < n && o <= PIECE_LIMIT && InEucRange(in[i]) && InEucRange(in[i + 1]));
            continue;
        }
        bool starts = b == 0x8E || InEucRange(b);
        if (starts && i + 1 == n) {
            if (cut) return {o, i, true};
            o = PutEscaped(out, o, b);
            ++i;
            continue;
        }
        uint8_t next = starts ? in[i + 1] : 0;
        if (b == 0x8E && next >= 0xA0 && next <= 0xDF) {
            out[o++] = next;
            i += 2;
        } else if (InEucRange(b) && InEucRange(next)) {
            uint16_t s = JisPairToSjis(b & 0x7F, next & 0x7F);
            out[o++] = uint8_t(s >> 8);
            out[o++] = uint8_t(s);
            i += 2;
        } else {
            o = PutEscaped(out, o, b);
            ++i;
        }
    }
    return {o, i, false};
}

// Recognises a shift sequence at in[i]; answers its length (0 none) and the
// state it selects.
static inline int JisShift(const uint8_t* in, int i, int n, uint8_t* state) {
    uint8_t b = in[i];
    if (b == 0x0E) { *state = JIS_KANA; return 1; }
    if (b == 0x0F) { *state = JIS_ROMAN; return 1; }
    if (b != 0x1B || i + 2 >= n) return 0;
    uint8_t c1 = in[i + 1], c2 = in[i + 2];
    if (c1 == '$' && (c2 == 'B' || c2 == '@')) { *state = JIS_KANJI; return 3; }
    if (c1 == '(' && (c2 == 'B' || c2 == 'J')) { *state = JIS_ROMAN; return 3; }
    if (c1 == '(' && c2 == 'I') { *state = JIS_KANA; return 3; }
    return 0;
}

// Puts the Shift-JIS form of a JIS pair.
static inline int PutJisPair(uint8_t* out, int o, uint8_t high, uint8_t low) {
    uint16_t s = JisPairToSjis(high, low);
    out[o++] = uint8_t(s >> 8);
    out[o++] = uint8_t(s);
    return o;
}

// The same for a pair known to be of JIS X 0208 (both bytes 0x21..0x7E).
static inline int PutJis0208Pair(uint8_t* out, int o, uint8_t high, uint8_t low) {
    std::memcpy(out + o, &JisBytes[(high - 0x21) * 94 + (low - 0x21)], 2);
    return o + 2;
}

PieceConversion ConvertJisPiece(const uint8_t* in, int n, bool cut, uint8_t* out,
                                uint8_t* jisState, bool jis1Kana) {
    if (!TablesReady) MakeTables();
    (void)cut;  // a JIS piece decides its last byte by its length
    uint8_t state = *jisState;
    int o = 0;
    int i = 0;
    while (i < n && o <= PIECE_LIMIT) {
        uint8_t b = in[i];
        // The two common runs first: pairs in the kanji state, and bytes
        // that are no shift in the ASCII state.
        if (state == JIS_KANJI) {
            if (b >= 0x21 && b <= 0x7E && i + 1 < n && in[i + 1] >= 0x21 && in[i + 1] <= 0x7E) {
                while (i + 8 <= n && o + 6 <= PIECE_LIMIT && FourJisPairs(Load8(in + i))) {
                    for (int k = 0; k < 4; ++k) {
                        o = PutJis0208Pair(out, o, in[i], in[i + 1]);
                        i += 2;
                    }
                }
                if (i + 1 >= n || o > PIECE_LIMIT || in[i] < 0x21 || in[i] > 0x7E || in[i + 1] < 0x21 ||
                    in[i + 1] > 0x7E)
                    continue;
                do {
                    o = PutJis0208Pair(out, o, in[i], in[i + 1]);
                    i += 2;
                } while (i + 1 < n && o <= PIECE_LIMIT && in[i] >= 0x21 && in[i] <= 0x7E && in[i + 1] >= 0x21 &&
                         in[i + 1] <= 0x7E);
                continue;
            }
        } else if (state == JIS_ROMAN && b < 0x80 && b != 0x1B && b != 0x0E && b != 0x0F) {
            int room = PIECE_LIMIT + 1 - o;
            int end = n - i > room ? i + room : n;
            // Eight bytes at a time while none is a shift or has its high
            // bit set (w | 1 is 0x0F for SO and SI both); the rest one by one.
            bool stopped = false;
            while (i + 8 <= end) {
                uint64_t w = Load8(in + i);
                uint64_t stop = (w & HIGH_BITS) | AnyEqual(w, 0x1B) | AnyEqual(w | EACH_BYTE, 0x0F);
                std::memcpy(out + o, &w, 8);  // the output has room for all eight
                int k = stop ? FirstFlagged(stop) : 8;
                o += k;
                i += k;
                if (stop) {
                    stopped = true;
                    break;
                }
            }
            while (!stopped && i < end && in[i] < 0x80 && in[i] != 0x1B && in[i] != 0x0E && in[i] != 0x0F) out[o++] = in[i++];
            continue;
        }
        int shift = JisShift(in, i, n, &state);
        if (shift) {
            i += shift;
            continue;
        }
        bool last = i + 1 == n;
        if (b >= 0x80) {
            if (jis1Kana && b >= 0xA1 && b <= 0xDF) {
                out[o++] = b;
                ++i;
            } else if (state == JIS_KANJI && b <= 0x98 && !last && in[i + 1] >= 0x21 &&
                       in[i + 1] <= 0x7E) {
                o = PutJisPair(out, o, b, in[i + 1]);
                i += 2;
            } else if (state == JIS_KANJI && b <= 0x98 && last && n >= PIECE_LIMIT - 4) {
                *jisState = state;
                return {o, i, true};
            } else {
                o = PutEscaped(out, o, b);
                ++i;
            }
            continue;
        }
        switch (state) {
        case JIS_KANJI:
            if (b >= 0x21) {
                if (!last) {
                    if (in[i + 1] >= 0x21 && in[i + 1] <= 0x7E) {
                        o = PutJisPair(out, o, b, in[i + 1]);
                        i += 2;
                        continue;
                    }
                } else if (n >= PIECE_LIMIT - 4) {
                    *jisState = state;
                    return {o, i, true};
                }
            }
            out[o++] = b;
            ++i;
            break;
        case JIS_KANA:
            // Control bytes (CR and LF among them) stay what they are, so
            // that a line left in kana state still ends and writes back.
            if (b < 0x21) {
                out[o++] = b;
            } else {
                uint8_t k = b | 0x80;
                if (k >= 0xA1 && k <= 0xDF)
                    out[o++] = k;
                else
                    o = PutEscaped(out, o, k);
            }
            ++i;
            break;
        default:
            out[o++] = b;
            ++i;
            break;
        }
    }
    *jisState = state;
    return {o, i, false};
}

int TakeLineEnd(const uint8_t* text, int* n) {
    int len = *n;
    if (len > 0 && text[len - 1] == '\n') {
        if (len > 1 && text[len - 2] == '\r') {
            *n = len - 2;
            return LINE_END_CRLF;
        }
        *n = len - 1;
        return LINE_END_LF;
    }
    if (len > 0 && text[len - 1] == '\r') {
        *n = len - 1;
        return LINE_END_CR;
    }
    return LINE_END_NONE;
}

int RemoveEscapes(uint8_t* text, int n) {
    if (!EscapeOn || n <= 0) return n;
    const uint8_t* hit = static_cast<const uint8_t*>(std::memchr(text, ESCAPE_BYTE, size_t(n)));
    if (!hit) return n;
    int o = int(hit - text);
    for (int i = o; i < n; ++i) {
        if (text[i] == ESCAPE_BYTE && i + 1 < n) ++i;
        text[o++] = text[i];
    }
    return o;
}

int RemoveEscapesForSjis(uint8_t* text, int n, int* replaced) {
    if (!EscapeOn || n <= 0) return n;
    const uint8_t* hit = static_cast<const uint8_t*>(std::memchr(text, ESCAPE_BYTE, size_t(n)));
    if (!hit) return n;
    int o = int(hit - text);
    for (int i = o; i < n; ++i) {
        if (text[i] == ESCAPE_BYTE && i + 3 < n && text[i + 1] == 0x8F && Lead(text[i + 2]) &&
            IsTrailByte(text[i + 3])) {
            // Shift-JIS has no form for it; a raw 0x8F would pair with the
            // byte after it and shift the rest of the line.
            text[o++] = uint8_t(GETA_MARK >> 8);
            text[o++] = uint8_t(GETA_MARK & 0xFF);
            i += 3;
            ++*replaced;
            continue;
        }
        if (text[i] == ESCAPE_BYTE && i + 1 < n) ++i;
        text[o++] = text[i];
    }
    return o;
}

int SjisToEucText(uint8_t* dst, const uint8_t* src, int n) {
    if (!TablesReady) MakeTables();
    int o = 0;
    for (int i = 0; i < n;) {
        uint8_t b = src[i];
        if (b < 0x80) {
            dst[o++] = b;
            ++i;
        } else if (b >= 0xA0 && b <= 0xDF) {
            dst[o++] = 0x8E;
            dst[o++] = b;
            ++i;
        } else if (Lead(b) && i + 1 < n) {
            uint16_t j = SjisPairToJis(b, src[i + 1]);
            dst[o++] = uint8_t((j >> 8) | 0x80);
            dst[o++] = uint8_t(j | 0x80);
            i += 2;
        } else if (EscapeOn && b == ESCAPE_BYTE && i + 1 < n) {
            dst[o++] = src[i + 1];
            i += 2;
        } else {
            dst[o++] = b;
            ++i;
        }
    }
    return o;
}

// Full-width Shift-JIS form of half-width kana k (0xA1..0xDF).
static inline uint16_t FullWidthKana(uint8_t k) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(KANA_TO_FULLWIDTH) + (k - 0xA1) * 2;
    return uint16_t((p[0] << 8) | p[1]);
}

int SjisToJisText(uint8_t* dst, const uint8_t* src, int n, int* replaced) {
    if (!TablesReady) MakeTables();
    bool kanji = false;
    int o = 0;
    auto enter = [&] {
        if (!kanji) {
            dst[o++] = 0x1B; dst[o++] = '$'; dst[o++] = 'B';
            kanji = true;
        }
    };
    auto leave = [&] {
        if (kanji) {
            dst[o++] = 0x1B; dst[o++] = '('; dst[o++] = 'B';
            kanji = false;
        }
    };
    auto putJis = [&](uint16_t sjis) {
        uint16_t j = SjisPairToJis(uint8_t(sjis >> 8), uint8_t(sjis));
        dst[o++] = uint8_t(j >> 8);
        dst[o++] = uint8_t(j);
    };
    for (int i = 0; i < n;) {
        uint8_t b = src[i];
        if (b < 0x80) {
            leave();
            dst[o++] = b;
            ++i;
        } else if (b >= 0xA1 && b <= 0xDF) {
            enter();
            uint16_t c = FullWidthKana(b);
            ++i;
            if (i < n && src[i] == 0xDE) {
                if ((b >= 0xB6 && b <= 0xC4) || (b >= 0xCA && b <= 0xCE)) {
                    c = uint16_t(c + 1);
                    ++i;
                } else if (b == 0xB3) {
                    c = 0x8394;
                    ++i;
                }
            } else if (i < n && src[i] == 0xDF && b >= 0xCA && b <= 0xCE) {
                c = uint16_t(c + 2);
                ++i;
            }
            putJis(c);
        } else if (Lead(b) && i + 1 < n) {
            enter();
            putJis(uint16_t((b << 8) | src[i + 1]));
            i += 2;
        } else if (EscapeOn && b == ESCAPE_BYTE && i + 3 < n && src[i + 1] == 0x8F && Lead(src[i + 2]) &&
                   IsTrailByte(src[i + 3])) {
            // JIS X 0212, kept from an EUC-JP file: JIS has no form for it,
            // and a raw 0x8F would be read back with the pair as another one.
            enter();
            putJis(GETA_MARK);
            i += 4;
            if (replaced) ++*replaced;
        } else if (EscapeOn && b == ESCAPE_BYTE && i + 1 < n) {
            leave();
            dst[o++] = src[i + 1];
            i += 2;
        } else {
            leave();
            dst[o++] = b;
            ++i;
        }
    }
    leave();
    return o;
}
