// Expressions: precedence, integer wrap, string operators, comparisons and
// the limits of the temporary-string pool and the operator stack.
#include <gtest/gtest.h>

#include "tests/macroengine/testhost.h"

namespace {

std::string Number(const std::string& expr) {
    return testhost::RunSource("sub main\nprint cformat$(\"%d\", " + expr + ")\nend sub\n");
}

std::string RuntimeBox(int line, const std::string& text) {
    return "[ＶＪ：マクロエラー] t.mac " + std::to_string(line) + "行\n" + text + "\n";
}

struct Case {
    const char* expr;
    const char* value;
};

// True is -1, so the bitwise operators also serve as logical ones: 1 = 1 and 2 = 2 becomes -1 and
// -1. The right shift fills with zeros, which turns -1 >> 1 into 2147483647, and a shift count is
// not reduced modulo 32: 1 << 40 gives 0, not 1 << 8 = 256. The remainder takes the sign of the
// dividend, as in -7 mod 2 = -1.
TEST(Evaluator, IntegerExpressions) {
    const Case cases[] = {
        {"2 + 3 * 4", "14"}, {"2 * 3 + 4", "10"}, {"10 - 4 - 3", "3"}, {"- 2 * 3", "-6"},
        {"2 * -3 + 1", "-5"}, {"(2 + 3) * 4", "20"}, {"not 1", "-2"}, {"not 0", "-1"},
        {"not 3 = 3", "0"}, {"7 \\ 2", "3"}, {"7 / 2", "3"}, {"-7 mod 2", "-1"},
        {"-1 >> 1", "2147483647"}, {"1 << 31", "-2147483648"}, {"1 << 40", "0"},
        {"3 >= 3", "-1"}, {"3 =< 2", "0"}, {"2 <> 3", "-1"}, {"3 >< 3", "0"},
        {"1 = 1 and 2 = 2", "-1"}, {"5 xor 3", "6"}, {"0 imp 0", "-1"}, {"5 eqv 5", "-1"},
        {"6 or 1", "7"}, {"6 | 1", "7"}, {"&HFF", "255"}, {"&HFFFFFFFF", "-1"}, {"12&", "12"},
        {"`A`", "65"}, {"````", "96"}, {"TRUE", "-1"}, {"KEY_F1", "112"}, {"LBS_STANDARD", "10485763"},
        // Every operation wraps at 32 bits, the one quotient that overflows too.
        {"&H7FFFFFFF + 1", "-2147483648"}, {"(-2147483647 - 1) - 1", "2147483647"},
        {"65536 * 65536", "0"}, {"(-2147483647 - 1) / -1", "-2147483648"},
        {"(-2147483647 - 1) \\ -1", "-2147483648"}, {"(-2147483647 - 1) mod -1", "0"},
        {"-(-2147483647 - 1)", "-2147483648"}, {"abs(-2147483647 - 1)", "-2147483648"},
    };
    for (const Case& c : cases) EXPECT_EQ(Number(c.expr), std::string(c.value) + "\n") << c.expr;
}

// Strings compare byte by byte as unsigned values, so \xff sorts after "a"; a signed comparison
// would put it first. The first difference decides before length does, and a prefix is less than
// the longer string.
TEST(Evaluator, StringOperatorsAndComparisons) {
    const Case cases[] = {
        {"\"abc\" < \"abd\"", "-1"}, {"\"ab\" < \"abc\"", "-1"}, {"\"b\" > \"abc\"", "-1"},
        {"\"abc\" = \"abc\"", "-1"}, {"\"abc\" <> \"abc\"", "0"}, {"\"abc\" >= \"abc\"", "-1"},
        {"\"\xff\" > \"a\"", "-1"}, {"len(\"a\" & \"bc\")", "3"}, {"len(\"a\" + \"b\")", "2"},
        {"len(\"\")", "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(Number(c.expr), std::string(c.value) + "\n") << c.expr;
    EXPECT_EQ(testhost::RunSource("sub main\nprint \"ab\" & \"cd\" + \"e\"\nend sub\n"), "abcde\n");
}

// The expression gets the value from before the step. For k, 32767 is read and 32768 is stored as
// -32768; then -32768 - 1 gives -32769, because the sum is done in 32 bits, while the stored k
// wraps back to 32767.
TEST(Evaluator, IncrementInsideAnExpression) {
    EXPECT_EQ(testhost::RunSource("dim a\nsub main\na = 5\nprint str$(a++ * 10)\nprint str$(a)\n"
                                  "print str$(a-- + 0)\nprint str$(a)\nend sub\n"),
              " 50\n 6\n 6\n 5\n");
    // A 16-bit variable reads sign-extended and wraps where it is stepped.
    EXPECT_EQ(testhost::RunSource("dim k as integer\nsub main\nk = 32767\nprint str$(k++ + 0)\nprint str$(k)\n"
                                  "print str$(k-- - 1)\nprint str$(k)\nend sub\n"),
              " 32767\n-32768\n-32769\n 32767\n");
}

TEST(Evaluator, Errors) {
    const struct {
        const char* expr;
        int code;
    } cases[] = {
        {"1 / 0", 6}, {"1 mod 0", 6}, {"1 \\ 0", 6}, {"\"a\" = 1", 9}, {"1 < \"a\"", 9},
        {"\"a\" - \"b\"", 3}, {"\"a\" * \"b\"", 3}, {"1 & 2", 3}, {"(1 + 2", 2}, {"1 +", 4},
        {"len(space$(6000) & space$(6000))", 18},
        // 21 string operands waiting at once need 21 temporaries.
        {"len(\"a\"&(\"a\"&(\"a\"&(\"a\"&(\"a\"&(\"a\"&(\"a\"&(\"a\"&(\"a\"&(\"a\"&(\"a\"&(\"a\"&(\"a\"&(\"a\"&"
         "(\"a\"&(\"a\"&(\"a\"&(\"a\"&(\"a\"&(\"a\"&(\"a\")))))))))))))))))))))",
         10},
        // 25 open parentheses each keep two entries: the stack of 50 is full.
        {"1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1)))))))))))))))))))))))))",
         5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Number(c.expr), RuntimeBox(2, RuntimeErrorText(c.code))) << c.expr;
    }
}

// A join holds both operands while it makes its result: 19 operands waiting
// and the innermost result fill the 20 slots; one operand more fails.
std::string NestedJoins(int operands) {
    // The seed is already the first operand, so the loop adds operands - 1 more; three operands
    // give "a"&("a"&("a")). The parentheses keep each left operand waiting until the innermost
    // join is done.
    std::string e = "\"a\"";
    for (int i = 1; i < operands; i++) e = "\"a\"&(" + e + ")";
    return testhost::RunSource("sub main\nprint str$(len(" + e + "))\nend sub\n");
}

TEST(Evaluator, TemporaryPoolBoundary) {
    EXPECT_EQ(NestedJoins(19), " 19\n");
    EXPECT_EQ(NestedJoins(20), RuntimeBox(2, RuntimeErrorText(10)));
}

TEST(Evaluator, SubscriptBounds) {
    EXPECT_EQ(testhost::RunSource("dim a[3]\nsub main\na[3] = 9\nprint str$(a[3])\nprint str$(a[-1])\nend sub\n"),
              " 9\n" + RuntimeBox(5, RuntimeErrorText(11)));
}

// The error is the one that "1 +" gives for its missing operand; the step operators work on a
// plain variable, as the tests of a++ and k-- show.
TEST(Evaluator, PlusPlusAfterAnArrayElementIsMalformed) {
    EXPECT_EQ(testhost::RunSource("dim a[3]\nsub main\nprint str$(a[1]++)\nend sub\n"),
              RuntimeBox(3, RuntimeErrorText(4)));
}

// An assignment's expression: integers inline, a value of another kind in
// the middle (a function, a unary minus taking the operators after it, a
// string), the steps of ++ and -- as they are read, and the errors.
TEST(Evaluator, AssignedExpressions) {
    const Case cases[] = {
        {"a + b * 2 - 1", "18 5 7"}, {"a++ + a * b--", "47 6 6"}, {"a + -b * 2 - 1", "-10 5 7"},
        {"a * len(\"abc\") + f(b) mod 4", "17 5 7"}, {"(a + b) * 2", "24 5 7"},
        {"a = 5 and b > 6", "-1 5 7"}, {"b - a++ - a", "-4 6 7"}, {"f(a++) + a", "56 6 7"},
    };
    const std::string head = "dim a, b, n\nfunction f(x)\nf = x * 10\nend function\nsub main\na = 5\nb = 7\nn = ";
    for (const Case& c : cases) {
        EXPECT_EQ(testhost::RunSource(head + c.expr + "\nprint cformat$(\"%d %d %d\", n, a, b)\nend sub\n"),
                  std::string(c.value) + "\n")
            << c.expr;
    }
    EXPECT_EQ(testhost::RunSource(head + "a++ \\ (b - 7)\nend sub\n"), RuntimeBox(8, RuntimeErrorText(6)));
    EXPECT_EQ(testhost::RunSource(head + "a + len(\"x\") + \"x\"\nend sub\n"), RuntimeBox(8, RuntimeErrorText(9)));
}

// The method's arguments are expressions too, 6 and 9, and their evaluation must leave nothing
// behind that would upset the next statement's 1 + 2 * 2.
TEST(Evaluator, MacroCalcFromAMethodKeepsTheStack) {
    EXPECT_EQ(testhost::RunSource("sub main\n@Add 2 * 3, 4 + 5\nprint str$(1 + len(\"ab\") * 2)\nend sub\n"),
              "add:15\n 5\n");
}

}  // namespace

namespace {

// The argument readers on hand-made token streams.
struct Reader {
    uint8_t* saved;
    // The cursor and the error code are shared with the evaluator, so an error left by an earlier
    // case is cleared here. The destructor restores only the cursor.
    explicit Reader(uint8_t* code) : saved(EvalCursor()) {
        EvalCursor() = code;
        SetCalcError(0);
    }
    ~Reader() { EvalCursor() = saved; }
};

TEST(Evaluator, ArgumentReaders) {
    uint8_t gaps[] = {'(', ',', 0x11, ',', ')', 0};
    {
        Reader r(gaps);
        intptr_t v[10];
        int16_t t[11];
        // An empty place between commas still counts as an argument and gets type 0. Reading ends
        // just past the closing parenthesis, at index 5.
        EXPECT_EQ(ParseOptionalArgs(v, t), 3);
        EXPECT_EQ(t[0], 0);
        EXPECT_EQ(t[1], TYPE_INT);
        EXPECT_EQ(v[1], 1);
        EXPECT_EQ(t[2], 0);
        EXPECT_EQ(EvalCursor(), gaps + 5);
    }
    uint8_t optional[] = {'(', 0x12, ')', 0};
    {
        Reader r(optional);
        intptr_t v[3];
        const int types[] = {TYPE_INT, 10, 11, 0};
        // The type list ends with 0. One argument is given for three types, so the result is 1 and
        // the two left out are filled with FAIL_MARKER.
        EXPECT_EQ(ParseTypedArgs(v, types), 1);
        EXPECT_EQ(v[0], 2);
        EXPECT_EQ((int32_t)v[1], FAIL_MARKER);
        EXPECT_EQ((int32_t)v[2], FAIL_MARKER);
    }
    uint8_t many[] = {'(', 0x11, ',', 0x12, ')', 0};
    {
        Reader r(many);
        intptr_t v[1];
        const int types[] = {TYPE_INT, 0};
        // One argument more than the type list allows is refused with error 2, the code an
        // unclosed parenthesis gives as well.
        EXPECT_EQ(ParseTypedArgs(v, types), 0);
        EXPECT_EQ(CalcError(), 2);
    }
    uint8_t open[] = {'(', 0x11, 0};
    {
        Reader r(open);
        SkipEmptyParens();
        EXPECT_EQ(CalcError(), 2);
    }
    uint8_t noBracket[] = {0x11, ']', 0};
    {
        Reader r(noBracket);
        uint16_t index;
        EXPECT_EQ(ReadSubscript(&index), 0);
        EXPECT_EQ(CalcError(), 7);
    }
    uint8_t other[] = {';', 0};
    {
        Reader r(other);
        EXPECT_EQ(ExpectChar(','), 0);
        EXPECT_EQ(CalcError(), 19);
    }
}

}  // namespace
