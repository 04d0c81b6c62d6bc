// Helpers of the text-store tests that load and save files: files, the
// lines of a document, byte comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utime.h>

#include "storefixture.h"
#include "textstore/document.h"
#include "textstore/linereader.h"
#include "textstore/textpool.h"

namespace vjtest {

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Sets a file's access and modification times (seconds since 1970).
inline void SetTime(const std::string& path, time_t t) {
    utimbuf u{t, t};
    utime(path.c_str(), &u);
}

inline std::string Fixture(const char* name) { return ReadFile(std::string(VJ_TEST_DATA) + "/" + name); }

// The texts and line ends of a document's loaded lines.
struct StoredLine {
    std::string text;
    int end;
};
inline std::vector<StoredLine> DocumentLines(Document* doc) {
    std::vector<StoredLine> lines;
    for (int b = 0; b < doc->BlockCount; ++b) {
        BlockEntry* e = &doc->BlockTable[b];
        TextBlock* block = TouchBlock(doc, e);
        if (!block) break;
        const LineRecord* r = FirstLineRecord(block);
        for (unsigned k = 0; k < EntryLines(*e); ++k, r = NextLineRecord(r))
            lines.push_back({std::string(LineText(r), LineLength(r)), LineEndKind(r)});
    }
    return lines;
}

// Equality of byte strings, reported by the first differing offset.
inline ::testing::AssertionResult SameBytes(const std::string& got, const std::string& want) {
    if (got == want) return ::testing::AssertionSuccess();
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    return ::testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size()
                                         << ", first difference at " << i;
}

// A text store that opens and saves real files: the pool of 2 MB, the
// reader's buffers, default settings, no questions when opening, and slot
// 0's file closed at the end.
class FileStoreTest : public TextStoreTest {
  protected:
    void SetUp() override {
        poolKB = filePoolKB;
        TextStoreTest::SetUp();
        ASSERT_TRUE(AllocReadBuffers());
        ResetCommonSettings();
        std::snprintf(CommonSettings.SwapDir, sizeof CommonSettings.SwapDir, "%s", dir.c_str());
        CommonSettings.QueryOpenBinary = 0;
        CommonSettings.QueryOpenNew = 0;
        CommonSettings.FileUsedOtherApp = 0;
        doc = &DocumentTable[0];
        doc->KanjiCode = 0;   // the slot is reused: a code an earlier test chose must not steer the detection
    }
    void TearDown() override {
        if (doc->FileHandle >= 0) _lclose(HFILE(doc->FileHandle));
        doc->FileHandle = -1;
        ResetCommonSettings();
        TextStoreTest::TearDown();
    }
    Document* doc = nullptr;
    int filePoolKB = 2048;
};

}  // namespace vjtest
