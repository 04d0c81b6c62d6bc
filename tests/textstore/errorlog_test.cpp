// The error log's line format and the entries appended to VJWERROR.LOG.
#include "storefixture.h"

#include <fstream>
#include <sstream>

#include "textstore/errorlog.h"

// Checks the text of a log header, then real entries read back from the log file in the test
// directory. Header fields are passed in as numbers so that the result is fixed; the entry tests
// search for the part after the time.
TEST(ErrorLogFormat, FirstLine)
{
    char line[128];
    // The year is written less 1900, so 2000 gives 100 and 1998 gives 98. Month and day are padded
    // with blanks, the time with zeros.
    FormatErrorLogHeader(line, sizeof line, 2000, 1, 2, 3, 4, 5, "@(#)error.cpp version=299", 746);
    EXPECT_STREQ(line, "100/ 1/ 2 03:04:05 @(#)error.cpp version=299 746 0\r\n");
    FormatErrorLogHeader(line, sizeof line, 1998, 12, 31, 23, 59, 58, "@(#)m version=1", 7);
    EXPECT_STREQ(line, "98/12/31 23:59:58 @(#)m version=1 7 0\r\n");
}

using ErrorLogTest = TextStoreTest;

// Reads in binary mode so that CR LF reaches the comparisons unchanged; a file that cannot be
// opened gives an empty string.
static std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(ErrorLogTest, EntriesAreAppendedWithTheirDetail)
{
    LogInternalError("@(#)x.cpp version=3", 12, nullptr);
    LogInternalError("@(#)x.cpp version=3", 34, "%d %s", 5, "詳細");
    std::string log = ReadFile(dir + "/VJWERROR.LOG");
    auto first = log.find("@(#)x.cpp version=3 12 0\r\n");
    auto second = log.find("@(#)x.cpp version=3 34 0\r\n5 詳細\r\n");
    EXPECT_NE(first, std::string::npos);
    EXPECT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    // A detail longer than the buffer is cut, never overrun.
    std::string big(10000, 'x');
    LogInternalError("@(#)x.cpp version=3", 56, "%s", big.c_str());
    log = ReadFile(dir + "/VJWERROR.LOG");
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
    EXPECT_LT(log.size(), 3u * SCRATCH_BUFFER_SIZE);
}

TEST_F(ErrorLogTest, DebugModeShowsOnlyTheFirstError)
{
    DebugMode = 1;
    // Whether a box was already shown is remembered between calls, so it is reset first.
    ResetFirstErrorBox();
    LogInternalError("@(#)x.cpp version=3", 1, nullptr);
    LogInternalError("@(#)x.cpp version=3", 2, nullptr);
    // Switched off before the ASSERT, which would leave the test early and keep the mode on.
    DebugMode = 0;
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0].text, "エラー発生");
    EXPECT_EQ(answers.shown[0].caption, "error");
}
