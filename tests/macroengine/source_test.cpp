// The macro source reader: lines of at most 255 bytes, carriage returns
// removed, the last line without its line feed.
#include <gtest/gtest.h>

#include "macroengine/source.h"
#include "tests/macroengine/testhost.h"

namespace {

std::vector<std::string> ReadLines(const std::string& bytes) {
    std::filesystem::path dir = testhost::Scratch();
    std::string path = (dir / "s.mac").string();
    std::ofstream(path, std::ios::binary) << bytes;
    HFILE file = OpenMacroSource(path.c_str(), OF_READ, 1);
    std::vector<std::string> lines;
    if (file < 0) return lines;
    char buffer[256];
    while (ReadMacroSourceLine(file, buffer, sizeof buffer) > 0) lines.push_back(buffer);
    CloseMacroSource(file);
    return lines;
}

TEST(Source, Lines) {
    using L = std::vector<std::string>;
    EXPECT_EQ(ReadLines("a\nb"), (L{"a\n", "b"}));
    EXPECT_EQ(ReadLines("a\r\nb\r\n"), (L{"a\n", "b\n"}));
    EXPECT_EQ(ReadLines("a\rb\n"), (L{"ab\n"}));
    EXPECT_EQ(ReadLines("a\n\r"), (L{"a\n"}));
    EXPECT_EQ(ReadLines(""), L{});
    std::string longLine(300, 'x');
    EXPECT_EQ(ReadLines(longLine + "\n"), (L{std::string(255, 'x'), std::string(45, 'x') + "\n"}));
    // A file larger than the read buffer comes through whole.
    std::string many;
    for (int i = 0; i < 1000; i++) many += "line " + std::to_string(i) + "\n";
    L lines = ReadLines(many);
    ASSERT_EQ(lines.size(), 1000u);
    EXPECT_EQ(lines[999], "line 999\n");
}

TEST(Source, CutLinesCountForLineNumbers) {
    std::string longLine = "sub main\n'" + std::string(254, 'x') + "?\nprint 5\nend sub\n";
    // The comment is cut after 255 bytes; its rest, "?", is line 3.
    EXPECT_EQ(testhost::RunSource(longLine), "[ＶＪ：マクロ 解析エラー] t.mac 3行\n文法エラー\n");
}

}  // namespace
