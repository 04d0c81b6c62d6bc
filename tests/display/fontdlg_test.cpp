// The font dialog's size parser and the order of its face list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/fontdlg.h"

namespace {

// Checks ParseFontSize, which splits typed text into a whole size and tenths, and
// CompareFaceEntries, which orders the face list when used as a sort predicate.
TEST(FontDialog, SizesAreParsedAndClamped)
{
    struct Case {
        const char* text;
        int size, tenths;
    } cases[] = {{"1", 2, 0}, {"150", 99, 0}, {"10.5", 10, 5}, {"10.12", 10, 0}, {"12", 12, 0}, {"", 2, 0}, {"9.x", 9, 0}};
    for (const Case& c : cases) {
        // The -1 shows whether tenths is written at all. Sizes are held between 2 and 99, and
        // "10.12", with two decimals, yields no tenths.
        int tenths = -1;
        EXPECT_EQ(ParseFontSize(c.text, &tenths), c.size) << c.text;
        EXPECT_EQ(tenths, c.tenths) << c.text;
    }
}

TEST(FontDialog, DeviceFacesComeFirstAndVerticalFacesFollowTheirHorizontalOnes)
{
    std::vector<std::string> faces = {"　@ＭＳ ゴシック", "　1st", "　ＭＳ ゴシック", "◆Courier", "　FixedSys", "　@FixedSys"};
    // std::sort needs a strict order, so just a negative result counts as "before".
    std::sort(faces.begin(), faces.end(),
              [](const std::string& a, const std::string& b) { return CompareFaceEntries(a.c_str(), b.c_str()) < 0; });
    std::vector<std::string> expected = {"◆Courier", "　FixedSys", "　@FixedSys", "　ＭＳ ゴシック", "　@ＭＳ ゴシック", "　1st"};
    EXPECT_EQ(faces, expected);
}

}  // namespace
