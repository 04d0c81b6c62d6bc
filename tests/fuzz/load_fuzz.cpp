// Feeds arbitrary bytes to the detection and the loader's reader and
// converters; Shift-JIS and EUC-JP must write back every byte unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/wjis.h"
#include "common/wstr.h"
#include "textstore/kanjiconv.h"
#include "textstore/linereader.h"

// Replays a load and a save: each piece is read as the given code into the loader's line buffer as
// Shift-JIS, converted back and joined with its line end. A lossless code therefore returns the
// input itself.
static std::string LoadAndWrite(const uint8_t* data, size_t size, int code) {
    ResetLineReader();
    SetReaderText(reinterpret_cast<const char*>(data), uint32_t(size), false);
    std::string out;
    uint8_t jis = JIS_ROMAN;
    char* line;
    GetLoaderLineBuffers(&line, nullptr);
    static uint8_t conv[LINE_BUFFER_SIZE * 5 + 8];
    for (;;) {
        int used = 0;
        int n = ReadConvertedPiece(READ_SOURCE_TEXT, code, &jis, false, &used);
        if (n == 0) break;
        // n still counts the line end, which TakeLineEnd takes off len afterwards; hence the two
        // bytes over the limit.
        if (n > PIECE_LIMIT + 2) abort();
        int len = n;
        int end = TakeLineEnd(reinterpret_cast<uint8_t*>(line), &len);
        uint8_t* text = reinterpret_cast<uint8_t*>(line);
        int m;
        if (code == KANJI_EUC) {
            m = SjisToEucText(conv, text, len);
        } else if (code == KANJI_JIS) {
            m = SjisToJisText(conv, text, len);
        } else {
            // RemoveEscapes changes its buffer in place, so it works on a copy.
            std::memcpy(conv, text, size_t(len));
            m = RemoveEscapes(conv, len);
        }
        out.append(reinterpret_cast<char*>(conv), size_t(m));
        // A piece without a line end adds nothing here, so the parts of a cut line join up again.
        if (end == LINE_END_CRLF) out += "\r\n";
        if (end == LINE_END_LF) out += '\n';
        if (end == LINE_END_CR) out += '\r';
    }
    return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = AllocReadBuffers();
    if (!ready) return 0;
    size_t head = size < DETECT_SIZE ? size : DETECT_SIZE;
    int code = DetectKanjiCodeInBytes(data, head);
    if (code < KANJI_SJIS || code > KANJI_JIS) abort();
    LooksBinary(data, head, code);
    std::string original(reinterpret_cast<const char*>(data), size);
    // Both codes are tried whatever was detected. JIS below only has to run through: its result is
    // not compared.
    for (int c : {KANJI_SJIS, KANJI_EUC})
        if (LoadAndWrite(data, size, c) != original) abort();
    LoadAndWrite(data, size, KANJI_JIS);
    return 0;
}
