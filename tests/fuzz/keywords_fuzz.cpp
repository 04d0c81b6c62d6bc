// Keyword files from arbitrary bytes: read into a slot, then rows of every
// language coloured with it, and the slot freed.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "display/cells.h"
#include "display/keywords.h"
#include "display/syntax.h"
#include "textstore/document.h"
#include "textstore/linereader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = AllocReadBuffers();
    static std::string path = "/tmp/vj_keywords_fuzz_" + std::to_string(getpid()) + ".kwd";
    if (!ready) return 0;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    LoadKeywordFile(0, path.c_str());
    static Document doc{};
    doc.ColorString = doc.ColorComment = doc.ColorKeyword = 1;
    doc.FixedPitch = 1;
    // The row: the file's own first bytes, so that its words are met.
    size_t n = size < 300 ? size : 300;
    std::vector<char> text(data, data + n);
    std::vector<uint8_t> attributes(n + 1, CELL_TEXT);
    for (int language = 0; language <= 9; ++language) {
        std::fill(attributes.begin(), attributes.end(), CELL_TEXT);
        ColorLineSyntax(&doc, text.data(), attributes.data(), int(n), language, language == 9 ? 0x40 : 0);
    }
    FreeKeywordFile(0);
    return 0;
}
