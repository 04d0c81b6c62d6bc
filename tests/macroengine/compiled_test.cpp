// Compiled expressions and the inline paths against the general evaluator:
// generated macros (a fixed seed) run once through the general loop and
// dispatch alone and once as the engine runs them, and must print the same
// values and raise the same errors at the same lines; and the cases the
// compiled form must leave to the tokens.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <vector>

#include "tests/macroengine/testhost.h"

namespace {

std::string RunBothWays(const std::string& source, std::string* general) {
    SetGeneralEvaluation(true);
    *general = testhost::RunSource(source);
    SetGeneralEvaluation(false);
    return testhost::RunSource(source);
}

// Random integer expressions over every operator, parentheses, unary
// operators, ++ and --, array elements with computed subscripts, and
// operands the compiled form does not take (calls, strings, members).
struct Generator {
    std::mt19937 rng;
    bool pure = false;  // only the operands that the compiled form takes
    explicit Generator(uint32_t seed) : rng(seed) {}
    int Pick(int n) { return (int)(rng() % (uint32_t)n); }

    std::string Atom(int depth) {
        int kind = Pick(depth > 3 ? 9 : pure ? 11 : 17);
        if (pure && kind == 10) kind = Pick(2) ? 11 : 16;
        switch (kind) {
        case 0: return std::to_string(Pick(11));
        case 1: return std::to_string(11 + Pick(240));
        case 2: return std::to_string(300 + Pick(30000));
        case 3: return std::to_string(70000 + Pick(1000000));
        case 4: return "a";
        case 5: return "b";
        case 6: return "k";
        case 7: return Pick(2) ? "a++" : "k--";
        case 8: return Pick(2) ? "c" : "b++";
        case 9: return "v[" + Expr(depth + 1) + "]";
        case 10: return "w(" + Expr(depth + 1) + ")";
        case 11: return "f(" + Expr(depth + 1) + ")";
        case 12: return "len(\"ab\" + str$(" + Expr(depth + 1) + "))";
        case 13: return "(\"x\" < str$(" + Expr(depth + 1) + "))";
        case 14: return Pick(2) ? "@Line" : Pick(2) ? "len(t$)" : "lenb(t$)";
        case 15: return StringComparison();
        default: return "(" + Expr(depth + 1) + ")";
        }
    }
    // Comparisons of string variables and constants, bare (the operators
    // around them decide whether they are compared first) or in
    // parentheses, and string operands of the wrong kind.
    std::string StringOperand() {
        static const char* const operands[] = {"t$", "u$", "\"\"", "\"abc\"", "\"日本\"", "\"ab\"", "e$", "v$[2]"};
        return operands[Pick(sizeof operands / sizeof operands[0])];
    }
    std::string StringComparison() {
        static const char* const ops[] = {" < ", " > ", " = ", " <> ", " >= ", " <= ", " + ", " and "};
        std::string e = StringOperand() + ops[Pick(sizeof ops / sizeof ops[0])] + StringOperand();
        if (Pick(4) == 0) e += ops[Pick(sizeof ops / sizeof ops[0])] + StringOperand();
        return Pick(3) ? "(" + e + ")" : e;
    }
    std::string Expr(int depth) {
        static const char* const ops[] = {" + ", " - ", " * ", " / ", " \\ ", " mod ", " and ", " or ", " xor ",
                                          " imp ", " eqv ", " < ", " > ", " = ", " <> ", " >= ", " <= ", " << ",
                                          " >> ", " | ", " & "};
        std::string e;
        switch (Pick(8)) {
        case 0: e = "-" + Atom(depth); break;
        case 1: e = "not " + Atom(depth); break;
        case 2: e = "+" + Atom(depth); break;
        default: e = Atom(depth); break;
        }
        int terms = depth > 3 ? 0 : Pick(4);
        for (int i = 0; i < terms; i++) {
            const char* op = ops[Pick(sizeof ops / sizeof ops[0])];
            if (op[1] == '&' && Pick(4)) op = " + ";
            e += op + Atom(depth);
        }
        return e;
    }
    // One statement that takes the expression: an assignment, a condition,
    // a loop's bounds, an element's subscript, an argument.
    std::string Statement() {
        pure = Pick(2) == 0;
        std::string e = Expr(0);
        switch (Pick(9)) {
        case 0: return "if " + e + " then n = 1 else n = 2";
        case 1: return "for i = " + e + " to " + Expr(0) + "\nn = n + i\nif n > 1000 or n < -1000 then exit for\nnext";
        case 2: return "v[" + e + " and 7] = " + Expr(0) + "\nn = v[3] + 2 * v[4] - v[5] + v[7]";
        case 8: return "w(" + e + ") = " + Expr(0) + "\nn = w[0] + w[2] + 2 * w[3] - w[5]";
        case 3: return "g " + e + ", " + Expr(0);
        case 4: return "i = 0\ndo while " + e + "\ni = i + 1\nif i > 5 then exit do\nloop\nn = i";
        case 5: return "k = " + e + "\nn = k";
        case 6: return "n = " + e + " : n = n + " + Expr(0);
        default: return "n = " + e;
        }
    }
    std::string Macro() {
        std::string s = "dim a, b, c, n, i, k as integer, v[9], w[5] as integer, t$, u$, e$, v$[3]\n"
                        "function f(x)\nf = x * 3 - 1\nend function\nsub g(x, y)\nn = x - y\nend sub\nsub main\n";
        s += "a = " + std::to_string(Pick(40) - 20) + " : b = " + std::to_string(Pick(100000)) + " : c = -" +
             std::to_string(Pick(7)) + " : k = " + std::to_string(Pick(70000) - 35000) + "\n";
        s += "for i = 0 to 9 : v[i] = i * 7 - 20 : next\nfor i = 0 to 5 : w[i] = 100 - i : next\n";
        s += Pick(2) ? "t$ = \"日本語 text\"\n" : "t$ = space$(" + std::to_string(Pick(3) * 5000) + ")\n";
        static const char* const texts[] = {"abc", "ab", "abd", "日本", ""};
        s += std::string("u$ = \"") + texts[Pick(5)] + "\" : v$[2] = \"" + texts[Pick(5)] + "\"\n";
        for (int i = 0, n = 1 + Pick(3); i < n; i++) {
            s += Statement() + "\n";
            s += "print str$(n) + \",\" + str$(a) + \",\" + str$(b) + \",\" + str$(k) + \",\" + str$(v[3])\n";
        }
        return s + "end sub\n";
    }
};

TEST(CompiledExpressions, GeneratedMacrosAnswerAsTheGeneralEvaluator) {
    Generator gen(20261227);
    int errors = 0, values = 0;
    for (int i = 0; i < 1200; i++) {
        std::string source = gen.Macro(), general;
        std::string ours = RunBothWays(source, &general);
        ASSERT_EQ(ours, general) << source;
        if (ours.find('[') != std::string::npos) errors++;
        else values++;
    }
    // Both endings are well represented.
    EXPECT_GT(errors, 100);
    EXPECT_GT(values, 100);
}

TEST(CompiledExpressions, EdgesAnswerAsTheGeneralEvaluator) {
    std::vector<std::string> bodies = {
        // Errors with side effects before them, and at the end.
        "n = a++ + a++ + 1 / 0 + a++",
        "n = (a++ + 1",
        "n = (a + 1) (2)",
        "n = a + v[12] + a++",
        "n = a + v[-1]",
        "n = v(3",
        "n = 3 & 4",
        "n = (\"s\" + \"t\") + 1",
        "n = (1 + (\"s\" < \"t\") * 2) + (len(\"abc\") - (\"a\" = \"a\"))",
        "n = -2147483647 - 1 : n = n / -1 : n = n mod -1",
        "n = 1 << 31 : n = n >> 31 : n = -1 >> 1",
        "n = not a = b : n = n + not 0 + - - 3",
        "k = 32767 : k++ : n = k-- + k",
        "n = a : a = 5 : n = n + a",
        // Element stores: the subscript's side effects and errors come
        // first, its bound is checked before the value is read.
        "v[a++] = a++ + 1 / 0",
        "v[12] = a++",
        "v[-1] = a++",
        "v[a++ = a++ * 3",
        "v[3] a++",
        "v[a] = (a++ + v[a++]) * 2 : n = v[2] + v[3]",
        "v(a) = v[a] + 1\nn = v[2]",
        "k = 7 : w[k - 5] = 70000 + k\nn = w[2]",
        "v[2] = \"s\"",
        "v[2] = 5\nv = 0\nn = v[2]",
        // Function calls: arguments bound as they are read, wrong counts
        // and kinds, calls in arguments, recursion to the depth limit, and
        // the entries pending that the function's own expressions meet.
        "n = q(a++, a++) + a",
        "n = q(1) + 1",
        "n = q(1, 2, 3)",
        "n = q() + 1",
        "n = q(\"s\", 1)",
        "n = q(q(1, 2), q(a, q(3, a++)))",
        "n = 1 + q(1, 1 / 0) * 2",
        "n = e(4) : a = e(9)",
        "n = e(12)",
        "n = 1 + (2 * (3 + (4 - (5 + (6 * (7 + (8 - (9 + (1 * (2 + (3 - (4 + (5 * (6 + (7 - (8 + (9 * d(1)))))))))))))))))",
        // Sub calls from the start of a line and after a branch, returns
        // into the middle of a line, and the depth limit.
        "r 5",
        "r 3 : n = n * 2 : r 1",
        "r 12",
        "r a++, 1",
        "r",
        "r 1 / 0",
        "r (a++) + v[a++] : n = n + a",
        "r 1 +",
        "r v[12]",
    };
    // The stack of 50 entries: nesting up to it and past it, from a
    // statement and inside subscripts, where the entries pending count.
    for (int d = 44; d <= 51; d++) {
        std::string open(d, '('), close(d, ')');
        bodies.push_back("n = " + open + "1" + close);
        bodies.push_back("n = 1 + " + open + "a + 1" + close + " * 2");
        bodies.push_back("n = v[" + open + "1" + close + "]");
        bodies.push_back("n = 1 + (2 * (3 - v[" + open.substr(4) + "1" + close.substr(4) + "]))");
        bodies.push_back("n = " + open + "\"a\" < \"b\"" + close);
        bodies.push_back("n = " + open + "len(t$)" + close);
        bodies.push_back("v[" + open + "1" + close + "] = " + open.substr(3) + "a++" + close.substr(3) + "\nn = v[1]");
        bodies.push_back("w[" + open.substr(5) + "1" + close.substr(5) + "] = " + open + "2" + close + "\nn = w[1]");
    }
    // A function's own expressions start above the entries pending where
    // it is called (error 5 inside it).
    for (int d = 34; d <= 44; d += 2)
        bodies.push_back("n = " + std::string(d, '(') + "d(1)" + std::string(d, ')') + " + a");
    // String comparisons in a function called while the expression
    // around it holds up to all 20 temporaries (error 10 at either
    // operand) and the entries pending count against the stack.
    for (int held = 15; held <= 20; held++) {
        std::string open, close;
        for (int i = 0; i < held; i++) open += "t$ + (", close += ")";
        bodies.push_back("n = len(" + open + "str$(h(1))" + close + ")");
    }
    bool first = true;
    for (const std::string& body : bodies) {
        std::string source =
            "dim a, b, n, k as integer, v[9], w[5] as integer, t$, u$\nfunction h(x)\nh = (t$ < u$) + x - (t$ <> \"abc\")\n"
            "end function\nfunction q(x, y)\nq = x * 10 + y\nend function\n"
            "function e(x)\ne = 0\nif x > 0 then e = e(x - 1) + x\nend function\n"
            "function d(x)\nd = ((((((x + 1) * 2) - 3) * 4) + 5)) + (((((x)))))\nend function\nsub r(x)\nn = n + x\nif x > 0 then r x - 1 : n = n + 100\nend sub\n"
            "sub main\na = 2 : b = 3 : t$ = \"abc\" : u$ = \"abd\"\n" +
            body + "\nprint str$(n) + \",\" + str$(a) + \",\" + str$(k)\nend sub\n";
        std::string general;
        std::string ours = RunBothWays(source, &general);
        EXPECT_EQ(ours, general) << body;
        // The procedures around the bodies compile.
        if (first) {
            EXPECT_EQ(ours.find("解析"), std::string::npos) << ours;
        }
        first = false;
    }
}

// A string variable may hold more than an expression's 10,000 bytes (a
// member's text): comparing it raises error 18 on both paths, at the same
// line, whichever operand it is.
TEST(CompiledExpressions, LongStringOperandsFailAsInTheGeneralEvaluator) {
    std::string path = (testhost::Scratch() / "long.mac").string();
    std::ofstream(path, std::ios::binary)
        << "dim n, t$, u$\nsub main\nt$ = @Text$ : u$ = \"a\"\nn = 5\nif u$ < \"b\" then n = 1\n"
           "print str$(n)\nif u$ < t$ then n = 2\nprint str$(n)\nend sub\n";
    std::string answers[2];
    for (int general = 0; general < 2; general++) {
        SetGeneralEvaluation(general == 1);
        testhost::Start();
        testhost::Host().text = std::string(12000, 'x');
        answers[general] = testhost::RunStarted(path);
    }
    SetGeneralEvaluation(false);
    EXPECT_EQ(answers[0], answers[1]);
    EXPECT_NE(answers[0].find(" 1\n["), std::string::npos) << answers[0];
}

// A function called from a compiled expression compiles its own lines on
// its first run, which may move the list of operations the caller is
// running: the caller goes on where it was.
TEST(CompiledExpressions, CallsThatCompileMoreGoOnWhereTheyWere) {
    std::string body, sum = "0";
    for (int i = 1; i <= 20; i++) sum += " + x * " + std::to_string(i);
    for (int line = 0; line < 24; line++) body += "big = big + " + sum + "\n";
    std::string source = "dim a, n\nfunction big(x)\nbig = 0\n" + body +
                         "end function\nsub main\na = 3\nn = big(1) + a * 2 + big(2)\nprint str$(n)\nend sub\n";
    std::string general;
    std::string ours = RunBothWays(source, &general);
    EXPECT_EQ(ours, general);
    EXPECT_EQ(ours, " " + std::to_string(24 * 210 * 3 + 6) + "\n");
}

// A loop's expressions are compiled once and serve every pass: the same
// answers when the context runs again, and after it was freed and another
// compiled into memory that may be the same.
TEST(CompiledExpressions, ServeAgainAndAreForgottenWithTheirCode) {
    EXPECT_EQ(testhost::RunSource("dim i, s\nsub main\nfor i = 1 to 1000\ns = s + (i mod 7) * 2\nnext\n"
                                  "print str$(s)\nend sub\n"),
              " 6006\n");
    EXPECT_EQ(testhost::RunSource("dim s, i\nsub main\nfor i = 1 to 1000\ns = s + (i mod 5) * 3\nnext\n"
                                  "print str$(s)\nend sub\n"),
              " 6000\n");
}

}  // namespace
