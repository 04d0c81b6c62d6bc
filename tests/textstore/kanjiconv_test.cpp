// Detection, piece conversion and the writer's code conversions, checked
// against golden files made by the C library's converter and by round trips.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/wjis.h"
#include "common/wstr.h"
#include "textstore/kanjiconv.h"
#include "textstore/linereader.h"

namespace {

// Sends bytes through the line reader into lines of internal Shift-JIS and back out through the
// encoders, then compares with fixture files, written examples or the input itself. LoadBytes and
// WriteLines are the two halves, and RoundTrip joins them. Invalid bytes survive the trip because
// the reader puts an FF escape before them and the encoders take it off. Japanese literals are
// Shift-JIS bytes here. The reader, the escape switch and the character classes are shared state,
// so LoadBytes resets the reader and tests restore the switches they change.
std::string ReadFixture(const char* name) {
    // Binary mode keeps CR LF as two bytes on every platform. A file that cannot be opened gives
    // an empty string.
    std::ifstream f(std::string(VJ_TEST_DATA) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The text is in the internal code, with escapes and without its line end. LINE_END_NONE stands
// both for the last line and for a piece cut from a longer line.
struct Line {
    std::string text;
    int end;
};

// Reads bytes through the reader the way the loader stores lines: pieces
// with their line ends, and the final empty line after a last line end.
std::vector<Line> LoadBytes(const std::string& bytes, int code) {
    // The buffers have to exist before the reader is reset and given its text.
    EXPECT_TRUE(AllocReadBuffers());
    ResetLineReader();
    SetReaderText(bytes.data(), uint32_t(bytes.size()), false);
    std::vector<Line> lines;
    // Declared outside the loop because the JIS shift state carries from one piece to the next.
    uint8_t jis = JIS_ROMAN;
    size_t consumed = 0;
    char* out;
    GetLoaderLineBuffers(&out, nullptr);
    for (;;) {
        int used = 0;
        int n = ReadConvertedPiece(READ_SOURCE_TEXT, code, &jis, false, &used);
        consumed += size_t(used);
        // An empty line in the text still returns its line end bytes, so 0 means the end of input.
        // The extra empty line is added only for no input or after a line end: "a\r\n" gives two
        // lines, "a" gives one.
        if (n == 0) {
            if (lines.empty() || lines.back().end != LINE_END_NONE) lines.push_back({"", LINE_END_NONE});
            break;
        }
        int len = n;
        // Shortens len by the line end and tells which kind it was, leaving the text alone.
        int end = TakeLineEnd(reinterpret_cast<uint8_t*>(out), &len);
        lines.push_back({std::string(out, size_t(len)), end});
    }
    // The used counts must add up to the input, which proves that no byte was skipped or counted
    // twice across pieces.
    EXPECT_EQ(consumed, bytes.size());
    return lines;
}

std::string Encode(const std::string& text, int code) {
    // JIS grows most: a lone half-width kana becomes ESC $ B and two bytes, five for one, and the
    // closing ESC ( B takes three of the spare eight.
    std::vector<uint8_t> buf(text.size() * 5 + 8);
    std::vector<uint8_t> src(text.begin(), text.end());
    int n;
    if (code == KANJI_EUC) {
        n = SjisToEucText(buf.data(), src.data(), int(src.size()));
    } else if (code == KANJI_JIS) {
        n = SjisToJisText(buf.data(), src.data(), int(src.size()));
    } else {
        // The internal form is already Shift-JIS, so only escapes have to go. That can only
        // shorten the text, so it is done in place.
        n = RemoveEscapes(src.data(), int(src.size()));
        return std::string(src.begin(), src.begin() + n);
    }
    return std::string(buf.begin(), buf.begin() + n);
}

std::string WriteLines(const std::vector<Line>& lines, int code) {
    std::string out;
    for (const Line& l : lines) {
        // A piece without a line end adds nothing after its text, so the pieces of a long line
        // join up again.
        out += Encode(l.text, code);
        if (l.end == LINE_END_CRLF) out += "\r\n";
        if (l.end == LINE_END_LF) out += "\n";
        if (l.end == LINE_END_CR) out += "\r";
    }
    return out;
}

std::string RoundTrip(const std::string& bytes, int code) {
    return WriteLines(LoadBytes(bytes, code), code);
}

// Equality of byte strings, reported by the first differing offset.
::testing::AssertionResult SameBytes(const std::string& got, const std::string& want) {
    if (got == want) return ::testing::AssertionSuccess();
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    return ::testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size()
                                         << ", first difference at " << i;
}

TEST(KanjiConv, DoubleByteCodeExamplesAndInverse) {
    // Each lead byte covers two JIS rows. Lead 88 covers 2F and 30; a trail from 9F on means the
    // second, and 9F is its first cell, 21. That gives 3021.
    EXPECT_EQ(SjisToJis(0x88, 0x9F), 0x3021);
    // E0 follows 9F directly as a lead byte, since A0 to DF lie between them and are not leads.
    // The row count must skip that gap.
    EXPECT_EQ(SjisToJis(0xE0, 0x40), 0x5F21);
    EXPECT_EQ(SjisToJis(0x81, 0x40), 0x2121);
    EXPECT_EQ(JisToSjis(0x30, 0x21), 0x889F);
    EXPECT_EQ(JisToSjis(0x21, 0x21), 0x8140);
    EXPECT_EQ(JisToSjis(0x5F, 0x21), 0xE040);
    // Goes through all 94 × 94 codes. Each must give a valid lead and trail and return to itself,
    // so no two codes share a Shift-JIS pair.
    for (int h = 0x21; h <= 0x7E; ++h)
        for (int l = 0x21; l <= 0x7E; ++l) {
            uint16_t s = JisToSjis(uint8_t(h), uint8_t(l));
            ASSERT_TRUE(IsSjisLead(uint8_t(s >> 8)) && IsSjisTrail(uint8_t(s)));
            ASSERT_EQ(SjisToJis(uint8_t(s >> 8), uint8_t(s)), (h << 8) | l);
        }
}

TEST(KanjiConv, Detection) {
    struct Case {
        const char* name;
        std::string bytes;
        int code;
    } cases[] = {
        {"empty", "", KANJI_SJIS},
        {"ascii", "abc\r\n", KANJI_SJIS},
        {"NUL wins over ESC", std::string("\x1b$B\0", 4), KANJI_SJIS},
        {"ESC $", "ab\x1b$B0!\x1b(B", KANJI_JIS},
        {"ESC $ @", "ab\x1b$@0!", KANJI_JIS},
        {"ESC ( I", "ab\x1b(I1", KANJI_JIS},
        {"ESC ( J alone", "ab\x1b(Jcd", KANJI_SJIS},
        {"ESC ( B alone", "ls \x1b(B -l\r\n", KANJI_SJIS},
        {"ESC ( B then EUC", "\x1b(B\xa4\xa2\n", KANJI_EUC},
        {"ESC $ cut at the end", "ab\x1b$", KANJI_SJIS},
        {"ESC as last byte", "abc\x1b", KANJI_SJIS},
        {"ESC other", "ab\x1bxcd", KANJI_SJIS},
        {"EUC only (A4A2 then B0A1B0)", "\xa4\xa2\xb0\xa1\n", KANJI_EUC},
        {"SJIS only (lead then 0x40)", "\x88\x40\xa4\n", KANJI_SJIS},
        {"both valid, LF", "\xe0\xe0\xb0\xb0\n", KANJI_EUC},
        {"both valid, CR LF", "\xe0\xe0\xb0\xb0\r\n", KANJI_SJIS},
        {"both valid, no line end", "\xe0\xe0", KANJI_SJIS},
        {"neither", "\x88\x0d\x80\x80", KANJI_SJIS},
        {"EUC 8F on its own", "\x8f\xb0\xa1\n", KANJI_EUC},
    };
    // When both codes are possible, the line end decides: E0 E0 B0 B0 is EUC before a bare LF, but
    // Shift-JIS before CR LF or without a line end. ESC ( B and ESC ( J alone do not prove JIS,
    // because they only return to single-byte text. A NUL overrides even a valid escape, and its
    // row gives a length because the literal would otherwise stop there.
    for (const Case& c : cases)
        EXPECT_EQ(DetectKanjiCodeInBytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()),
                  c.code)
            << c.name;
}

TEST(KanjiConv, DetectionLooksOnlyAtWhatItIsGiven) {
    // The caller hands over the first 4,096 bytes; an ESC after them is unseen.
    std::string s(DETECT_SIZE, 'a');
    s += "\x1b$B";
    EXPECT_EQ(DetectKanjiCodeInBytes(reinterpret_cast<const uint8_t*>(s.data()), DETECT_SIZE), KANJI_SJIS);
    EXPECT_EQ(DetectKanjiCodeInBytes(reinterpret_cast<const uint8_t*>(s.data()), s.size()), KANJI_JIS);
}

TEST(KanjiConv, BinaryTest) {
    auto bin = [](const std::string& s, int code) {
        return LooksBinary(reinterpret_cast<const uint8_t*>(s.data()), s.size(), code);
    };
    EXPECT_FALSE(bin("plain text\r\n", KANJI_SJIS));
    EXPECT_TRUE(bin(std::string("a\0b", 3), KANJI_SJIS));
    EXPECT_TRUE(bin("a\xff", KANJI_SJIS));
    EXPECT_TRUE(bin("a\xfd", KANJI_SJIS));
    // FE FE is a valid pair in EUC, while FD and FF count as binary in Shift-JIS.
    EXPECT_FALSE(bin("a\xfe\xfe", KANJI_EUC));
    // The NUL sits just past the checked range, so it must not count.
    std::string late(BINARY_CHECK_SIZE, 'a');
    late += '\0';
    EXPECT_FALSE(bin(late, KANJI_SJIS));
}

TEST(KanjiConv, GoldenFilesConvertIntoEachOther) {
    std::string sjis = ReadFixture("japanese-crlf.sjis.txt");
    std::string euc = ReadFixture("japanese-crlf.euc.txt");
    std::string jis = ReadFixture("japanese-crlf.jis.txt");
    ASSERT_FALSE(sjis.empty());
    auto detect = [](const std::string& s) {
        return DetectKanjiCodeInBytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    };
    EXPECT_EQ(detect(sjis), KANJI_SJIS);
    EXPECT_EQ(detect(euc), KANJI_SJIS);  // valid in both codes, with CR: Shift-JIS
    EXPECT_EQ(detect(jis), KANJI_JIS);
    // The loaded lines do not depend on the source code, so one load serves both encoders.
    auto fromSjis = LoadBytes(sjis, KANJI_SJIS);
    EXPECT_EQ(WriteLines(fromSjis, KANJI_EUC), euc);
    EXPECT_EQ(WriteLines(fromSjis, KANJI_JIS), jis);
    EXPECT_EQ(WriteLines(LoadBytes(euc, KANJI_EUC), KANJI_SJIS), sjis);
    EXPECT_EQ(WriteLines(LoadBytes(jis, KANJI_JIS), KANJI_SJIS), sjis);
    for (int code : {KANJI_SJIS, KANJI_EUC, KANJI_JIS}) {
        const std::string& f = code == KANJI_SJIS ? sjis : code == KANJI_EUC ? euc : jis;
        EXPECT_EQ(RoundTrip(f, code), f) << code;
    }
    // Six lines with CR LF, then the final empty line.
    ASSERT_EQ(fromSjis.size(), 7u);
    EXPECT_EQ(fromSjis[3].text, "");
    EXPECT_EQ(fromSjis[5].text, "最後の行");
    EXPECT_EQ(fromSjis[6].end, LINE_END_NONE);
}

TEST(KanjiConv, HalfWidthKana) {
    std::string sjis = ReadFixture("halfkana-lf.sjis.txt");
    std::string euc = ReadFixture("halfkana-lf.euc.txt");
    std::string jis = ReadFixture("halfkana-lf.jis.txt");
    auto lines = LoadBytes(sjis, KANJI_SJIS);
    EXPECT_EQ(WriteLines(lines, KANJI_EUC), euc);
    // JIS has no half-width kana: they become full-width, with the voiced and
    // semi-voiced marks folded in.
    EXPECT_EQ(WriteLines(lines, KANJI_JIS), jis);
    // EUC can hold half-width kana, so this way back is exact. The JIS file is not converted back,
    // since its kana are full-width by then.
    EXPECT_EQ(WriteLines(LoadBytes(euc, KANJI_EUC), KANJI_SJIS), sjis);
    // The kana and its mark are two bytes that become one character: B3 DE gives the same as 83
    // 94.
    EXPECT_EQ(Encode("\xb3\xde", KANJI_JIS), Encode("\x83\x94", KANJI_JIS));  // VU
    EXPECT_EQ(Encode("\xb6\xde", KANJI_JIS), Encode("ガ", KANJI_JIS));
    EXPECT_EQ(Encode("\xca\xdf", KANJI_JIS), Encode("パ", KANJI_JIS));
    // ア has no voiced form, so the mark stays a character of its own.
    EXPECT_EQ(Encode("\xb1\xde", KANJI_JIS), Encode("ア゛", KANJI_JIS));
}

TEST(KanjiConv, EscapesOfInvalidBytes) {
    // Shift-JIS: a lead byte before a non-trail, 0x80 and 0xFD-0xFF escaped.
    auto l = LoadBytes("\x88\x0d\x80\xfd\xff\xa0z", KANJI_SJIS);
    ASSERT_GE(l.size(), 2u);
    // 88 could start a pair, but 0D is no trail byte. Only the 88 is escaped, and the CR still
    // ends the line.
    EXPECT_EQ(l[0].text, "\xff\x88");
    EXPECT_EQ(l[0].end, LINE_END_CR);
    // 80, FD and FF each get an FF in front, so FF itself becomes FF FF. A0 passes without one.
    EXPECT_EQ(l[1].text, "\xff\x80\xff\xfd\xff\xff\xa0z");
    // EUC-JP: 0x8F is escaped and the pair after it converts.
    l = LoadBytes("\x8f\xb0\xa1\x8e\xa5\xa1", KANJI_EUC);
    // B0 A1 becomes 88 9F, and 8E A5 the single kana byte A5. The last A1 has no partner and is
    // escaped.
    EXPECT_EQ(l[0].text, "\xff\x8f\x88\x9f\xa5\xff\xa1");
    EXPECT_EQ(Encode(l[0].text, KANJI_EUC), "\x8f\xb0\xa1\x8e\xa5\xa1");
    // Encoding drops the FF and keeps the byte after it, here in JIS too.
    EXPECT_EQ(Encode("a\xff\xfe", KANJI_JIS), "a\xfe");
}

TEST(KanjiConv, JisStateCarriesAcrossLines) {
    // No ESC ( B before the line end: the next line is still kanji.
    auto l = LoadBytes("\x1b$B0!\r\n0\"\x1b(B\r\n", KANJI_JIS);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].text, "\x88\x9f");
    // The second line has no escape of its own before its text; 30 22 is read as kanji only
    // because the state was kept.
    EXPECT_EQ(l[1].text, "\x88\xa0");
    // A line left in kana state still ends at its line end.
    l = LoadBytes("\x0e\x31\x32\r\nab", KANJI_JIS);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].text, "\xb1\xb2");
    EXPECT_EQ(l[0].end, LINE_END_CRLF);
    // In kana state a byte gains 80: 31 becomes B1, but 61 becomes E1, which is past DF and so no
    // kana.
    EXPECT_EQ(l[1].text, "\xff\xe1\xff\xe2");  // still kana: no kana there, escaped
}

TEST(KanjiConv, LongLinesArePieces) {
    std::string s(5000, 'a');
    auto l = LoadBytes(s, KANJI_SJIS);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].text.size(), 2000u);
    EXPECT_EQ(l[1].text.size(), 2000u);
    EXPECT_EQ(l[2].text.size(), 1000u);
    for (auto& x : l) EXPECT_EQ(x.end, LINE_END_NONE);
    // A double-byte character at bytes 1999-2000 starts the next piece.
    std::string d(1999, 'a');
    // The pair would fill bytes 2000 and 2001, one more than a piece holds, so the first piece
    // ends a byte short.
    d += "漢字\r\n";
    l = LoadBytes(d, KANJI_SJIS);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].text.size(), 1999u);
    EXPECT_EQ(l[1].text, "漢字");
    // A CR LF that would be split by the room goes whole into the next piece.
    std::string c(1999, 'b');
    c += "\r\nx";
    l = LoadBytes(c, KANJI_SJIS);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].text.size(), 1999u);
    EXPECT_EQ(l[0].end, LINE_END_NONE);
    EXPECT_EQ(l[1].text, "");
    EXPECT_EQ(l[1].end, LINE_END_CRLF);
    // Escapes make a piece grow: the rest is carried into the next piece.
    std::string e(2000, '\x80');
    l = LoadBytes(e, KANJI_SJIS);
    ASSERT_EQ(l.size(), 2u);
    // Each input byte becomes two. The first piece holds 1001 of them and the second the other
    // 999, so a piece may run slightly past 2000 bytes and its buffer needs that room.
    EXPECT_EQ(l[0].text.size(), 2002u);
    EXPECT_EQ(RoundTrip(e, KANJI_SJIS), e);
    // An ESC is never the last byte of a cut JIS piece.
    std::string j(1999, 'c');
    // The ESC is byte 2000. Left behind in the first piece, it would be separated from "$B", and
    // the rest would be read as plain text.
    j += "\x1b$B0!\x1b(B";
    l = LoadBytes(j, KANJI_JIS);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[1].text, "\x88\x9f");
}

TEST(KanjiConv, LineEndsAtReadBoundaries) {
    // A CR as the 8,192nd byte is decided by the next read.
    for (const char* tail : {"\r\nnext", "\rnext"}) {
        std::string s;
        while (s.size() + 1800 < READ_BUFFER_SIZE - 1) s += std::string(1799, 'x') + "\n";
        // Fills up to one byte before the buffer's end, which makes the CR of the tail its last
        // byte.
        s += std::string(READ_BUFFER_SIZE - 1 - s.size(), 'y');
        s += tail;
        auto l = LoadBytes(s, KANJI_SJIS);
        // The last line is "next", so the one before it ends at the CR under test.
        EXPECT_EQ(l[l.size() - 2].end, tail[1] == '\n' ? LINE_END_CRLF : LINE_END_CR);
        EXPECT_EQ(l.back().text, "next");
        EXPECT_EQ(RoundTrip(s, KANJI_SJIS), s);
    }
    // LF followed by CR is no pair: it ends one line and then an empty one. Two CRs in a row do
    // the same.
    auto l = LoadBytes("a\r\rb\n\rc", KANJI_SJIS);
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(l[1].end, LINE_END_CR);
    EXPECT_EQ(l[2].end, LINE_END_LF);
    EXPECT_EQ(l[3].end, LINE_END_CR);
}

TEST(KanjiConv, EmptyAndFinalLines) {
    // Even empty input gives one line.
    auto l = LoadBytes("", KANJI_SJIS);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].end, LINE_END_NONE);
    l = LoadBytes("a\r\n", KANJI_SJIS);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[1].text, "");
    l = LoadBytes("a\r\nb", KANJI_SJIS);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[1].text, "b");
}

// Random Japanese text in the internal form: kanji, kana, half-width kana,
// ASCII and line ends of every kind.
std::string RandomSjisText(std::mt19937& rng, size_t size, bool halfKana) {
    // The size is a minimum: a two-byte character or CR LF may pass it by one.
    std::string s;
    std::uniform_int_distribution<int> kind(0, 9), row(0x21, 0x7E), any(0, 255);
    while (s.size() < size) {
        int k = kind(rng);
        if (k < 4) {
            // The first byte is held to 21 to 50, and the second may be any of the 94 cells.
            uint16_t c = JisToSjis(uint8_t(row(rng) % 0x30 + 0x21), uint8_t(row(rng)));
            s += char(c >> 8);
            s += char(c);
        } else if (k < 6) {
            // Gives 20 to 7E, so no control character or line end slips in here.
            s += char(0x20 + any(rng) % 0x5F);
        } else if (k == 6 && halfKana) {
            // Gives A1 to DF, the half-width range. Without halfKana this choice falls through to
            // a plain letter.
            s += char(0xA1 + any(rng) % 0x3F);
        } else if (k == 7) {
            static const char* ends[] = {"\r\n", "\n", "\r"};
            s += ends[any(rng) % 3];
        } else {
            s += char('a' + any(rng) % 26);
        }
    }
    return s;
}

TEST(KanjiConv, RoundTripProperty) {
    // The fixed seed makes a failure repeat with the same data.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 40; ++round) {
        // Sizes run from 1 to 10,201 bytes, so some rounds go past one read of 8,192.
        size_t size = size_t(1 + byte(rng) * 40);
        std::string random;
        for (size_t i = 0; i < size; ++i) random += char(byte(rng));
        // Arbitrary bytes must come back exactly. JIS is tried below only with text the encoder
        // itself wrote.
        for (int code : {KANJI_SJIS, KANJI_EUC})
            ASSERT_TRUE(SameBytes(RoundTrip(random, code), random)) << "random bytes, code " << code;

        std::string text = RandomSjisText(rng, size, true);
        ASSERT_TRUE(SameBytes(RoundTrip(text, KANJI_SJIS), text));
        std::string euc = Encode(text, KANJI_EUC);
        ASSERT_TRUE(SameBytes(RoundTrip(euc, KANJI_EUC), euc));
        // JIS widens half-width kana, so the exact way back to Shift-JIS holds only for text
        // without them.
        std::string noKana = RandomSjisText(rng, size, false);
        std::string jis = WriteLines(LoadBytes(noKana, KANJI_SJIS), KANJI_JIS);
        ASSERT_TRUE(SameBytes(RoundTrip(jis, KANJI_JIS), jis));
        ASSERT_EQ(WriteLines(LoadBytes(jis, KANJI_JIS), KANJI_SJIS), noKana);

        // Mixtures: valid text with random bytes between.
        std::string mix = text.substr(0, text.size() / 2) + random + text.substr(text.size() / 2);
        ASSERT_TRUE(SameBytes(RoundTrip(mix, KANJI_SJIS), mix));
        ASSERT_TRUE(SameBytes(RoundTrip(mix, KANJI_EUC), mix));
    }
}

// The scanning road of the Shift-JIS conversion against the byte-by-byte
// road: the same output, the same bytes used and the same pending byte,
// for pieces cut or whole, with the escape and double-byte handling on and off.
TEST(KanjiConv, SjisScanAgreesWithByteByByte) {
    std::vector<std::string> pieces = {
        "", "a", "abcdefgh", "abcdefghijklmnopq", "漢字かなカナ\r\n", "ab漢字cd\n", "\x81", "a\x81", "漢\x81",
        "\x81\x20漢", "\x81\x7f", "\x81\xfd", "\x81\x40", "\x9f\xfc", "\xe0\x40\xfc\xfc", "\x80", "\xfd\xfe\xff",
        "abc\x80" "def", "\xa0\xa1\xdf\xe0", "ｱｲｳ漢ｴ\r", std::string("a\0b\0\x81\0", 7), "\r\n\r\r\n\n",
        "abcdefg\x82\xa0", "abcdefgh\x82", "\x82\xa0\x82", "\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82",
        std::string(PIECE_LIMIT, 'x'), std::string(PIECE_LIMIT - 1, 'x') + "\x82", std::string(PIECE_LIMIT + 3, 'x'),
        std::string(PIECE_LIMIT, '\x80'),
    };
    std::mt19937 rng(4321);
    std::uniform_int_distribution<int> any(0, 255), len(0, 90);
    // Random pieces leaning to the lead and trail ranges and to the bytes
    // that need escapes.
    static const uint8_t likely[] = {0x81, 0x82, 0x9f, 0xe0, 0xfc, 0x40, 0x7e, 0x7f, 0x80, 0xa0, 0xa1, 0xdf,
                                     0xfd, 0xff, 0x00, 0x0d, 0x0a, 0x20, 0x3f, 'a'};
    // Lengths up to 90 take the special bytes through many positions relative to the fast scan.
    for (int k = 0; k < 3000; ++k) {
        std::string p;
        for (int i = len(rng); i > 0; --i)
            p += char(any(rng) % 2 ? likely[any(rng) % sizeof likely] : uint8_t(any(rng)));
        pieces.push_back(p);
    }
    std::string text = RandomSjisText(rng, PIECE_LIMIT, true);
    // The text may be one byte too long; cutting it to the limit can leave a lone lead byte at the
    // end.
    pieces.push_back(text.substr(0, PIECE_LIMIT));
    auto same = [](const std::string& p, bool cut) -> ::testing::AssertionResult {
        // Each input byte may double through escapes, hence twice the limit.
        std::vector<uint8_t> a(PIECE_LIMIT * 2 + 16, 0xCC), b(a);
        const auto* in = reinterpret_cast<const uint8_t*>(p.data());
        PieceConversion x = ConvertSjisPiece(in, int(p.size()), cut, a.data());
        PieceConversion y = ConvertSjisPieceByByte(in, int(p.size()), cut, b.data());
        // Only the reported length is compared, since bytes beyond it are not part of the result.
        if (x.outLength != y.outLength || x.used != y.used || x.pending != y.pending ||
            std::memcmp(a.data(), b.data(), size_t(x.outLength)) != 0)
            return ::testing::AssertionFailure() << "piece of " << p.size() << " bytes, cut " << cut << ": length "
                                                 << x.outLength << "/" << y.outLength << ", used " << x.used << "/"
                                                 << y.used << ", pending " << x.pending << "/" << y.pending;
        return ::testing::AssertionSuccess();
    };
    // The switch and the character classes change together and are both put back, since later
    // tests rely on the normal setting.
    for (bool doubleByte : {true, false}) {
        SetEscapeSwitch(doubleByte);
        if (!doubleByte) CharClassSingleByte();
        for (const std::string& p : pieces)
            for (bool cut : {false, true}) EXPECT_TRUE(same(p, cut));
        if (!doubleByte) CharClassRestore();
        SetEscapeSwitch(true);
    }
}

// The eight-bytes-at-a-time roads of the EUC-JP and JIS conversions against
// their byte-by-byte roads: random text made of whole characters, shifts and
// control bytes converts the same in one piece as one character a time
// (a piece shorter than eight bytes takes no wide road), the JIS state carried.
TEST(KanjiConv, WideRoadsAgreeWithCharacterByCharacter) {
    std::mt19937 rng(777);
    std::uniform_int_distribution<int> any(0, 255);
    // The set is measured with strlen, so it cannot contain a NUL.
    auto pick = [&](const char* set) { return set[size_t(any(rng)) % std::strlen(set)]; };
    static const char controls[] = "\t\r\n\x01\x1f";
    for (int code : {KANJI_EUC, KANJI_JIS})
        for (int round = 0; round < 300; ++round) {
            std::vector<std::string> chars;
            size_t size = 0;
            int state = JIS_ROMAN;
            // Staying below half the limit leaves room for escapes that double the text, so the
            // whole string converts in one piece.
            while (size + 8 < PIECE_LIMIT / 2) {
                int k = any(rng) % 16;
                std::string c;
                if (code == KANJI_EUC) {
                    if (k < 7) c = {char(0xA1 + any(rng) % 94), char(0xA1 + any(rng) % 94)};
                    else if (k < 11) c = {char(0x20 + any(rng) % 0x5F)};
                    else if (k == 11) c = {'\x8e', char(0xA0 + any(rng) % 0x40)};
                    else if (k == 12) c = {pick("\x80\x8f\x90\xa0\xff")};
                    else c = {pick(controls)};
                } else if (k < 3) {
                    static const char* shifts[] = {"\x1b$B", "\x1b$@", "\x1b(B", "\x1b(J", "\x1b(I", "\x0e", "\x0f"};
                    c = shifts[any(rng) % 7];
                    // The generator follows the shift state to know how long the next character
                    // is. A single byte in kanji state would pair with the one after it, and
                    // converting one character at a time would then differ for no fault of the
                    // fast road.
                    state = c == "\x0e" || c == "\x1b(I" ? JIS_KANA : c[1] == '$' ? JIS_KANJI : JIS_ROMAN;
                } else if (k < 5) {
                    c = {pick(controls)};
                } else if (state == JIS_KANJI) {
                    // A first byte with the high bit set, followed by a normal second one, tests
                    // pairs that are not valid kanji.
                    if (k == 5) c = {char(0x80 + any(rng) % 0x19), char(0x21 + any(rng) % 94)};
                    else c = {char(0x21 + any(rng) % 94), char(0x21 + any(rng) % 94)};
                } else if (state == JIS_KANA) {
                    c = {char(0x21 + any(rng) % 0x5F)};
                } else {
                    c = {k == 5 ? char(0x80 + any(rng) % 0x80) : char(0x20 + any(rng) % 0x5F)};
                }
                size += c.size();
                chars.push_back(c);
            }
            std::string whole;
            for (const std::string& c : chars) whole += c;
            auto convert = [&](const std::string& in, uint8_t* state) {
                std::vector<uint8_t> out(PIECE_LIMIT + 16);
                const auto* p = reinterpret_cast<const uint8_t*>(in.data());
                PieceConversion r = code == KANJI_EUC ? ConvertEucPiece(p, int(in.size()), false, out.data())
                                                      : ConvertJisPiece(p, int(in.size()), false, out.data(), state, false);
                // A byte left over in a short piece would be lost, as the loop below does not
                // carry any forward.
                EXPECT_EQ(r.used, int(in.size()));
                return std::string(out.begin(), out.begin() + r.outLength);
            };
            // Both runs start alike but keep separate states, so the final comparison shows
            // whether each followed the shifts in the same way.
            uint8_t wideState = JIS_ROMAN, narrowState = JIS_ROMAN;
            std::string wide = convert(whole, &wideState), narrow;
            for (const std::string& c : chars) narrow += convert(c, &narrowState);
            ASSERT_TRUE(SameBytes(wide, narrow)) << "code " << code << ", round " << round;
            EXPECT_EQ(wideState, narrowState);
        }
}

// Characters, escape sequences and line ends straddling the read buffer's
// edge come back whole in every code, and no line holds a line end.
TEST(KanjiConv, ReadBufferEdgesKeepEveryByte) {
    std::mt19937 rng(99);
    // Each with whether JIS text holds it in the writer's form.
    const std::pair<std::string, bool> straddlers[] = {
        {"漢", true}, {"\r\n", true}, {"\r", true}, {"ｱ漢", true}, {"\x81", false}, {"\x80\x81\xfd", false},
        {std::string("\0\x82", 2), false}};
    for (int shift = -3; shift <= 2; ++shift)
        for (const auto& [mid, writerForm] : straddlers) {
            std::string head = RandomSjisText(rng, size_t(READ_BUFFER_SIZE - 40), true);
            // The random text ends about 40 bytes early and is padded with letters, so the next
            // bytes start exactly from 3 before the buffer's edge to 2 after it.
            head.resize(size_t(READ_BUFFER_SIZE + shift), 'a');
            std::string s = head + mid + RandomSjisText(rng, size_t(READ_BUFFER_SIZE + 100), true);
            for (int code : {KANJI_SJIS, KANJI_EUC}) {
                std::string bytes = code == KANJI_SJIS ? s : Encode(s, code);
                auto lines = LoadBytes(bytes, code);
                EXPECT_TRUE(SameBytes(WriteLines(lines, code), bytes)) << "shift " << shift << ", code " << code;
                // A CR or LF inside a line would mean that a line end was missed at the edge.
                for (const Line& l : lines) ASSERT_EQ(l.text.find_first_of("\r\n"), std::string::npos);
            }
            // Stray bytes have no form in JIS that the encoder would write again unchanged.
            if (!writerForm) continue;
            // The text is first put into the encoder's own form, because half-width kana would
            // widen and never match s.
            std::string jis = WriteLines(LoadBytes(s, KANJI_SJIS), KANJI_JIS);
            EXPECT_TRUE(SameBytes(RoundTrip(jis, KANJI_JIS), jis)) << "shift " << shift;
        }
}

TEST(KanjiConv, WithoutDoubleByteHandling) {
    // Both settings are needed: one stops the FF escapes, the other the pairing of lead and trail
    // bytes.
    SetEscapeSwitch(false);
    CharClassSingleByte();
    auto l = LoadBytes("\x88\x9f\xff\r\n", KANJI_SJIS);
    CharClassRestore();
    SetEscapeSwitch(true);
    // The bytes pass through unchanged, and even FF gets no escape in front.
    EXPECT_EQ(l[0].text, "\x88\x9f\xff");
}

}  // namespace
