// Compiled expressions and the inline paths against the general evaluator:
// generated macros (a fixed seed) run once through the general loop and
// dispatch alone and once as the engine runs them, and must print the same
// values and raise the same errors at the same lines; and the cases the
// compiled form must leave to the tokens.
#include <gtest/gtest.h>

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
    explicit Generator(uint32_t seed) : rng(seed) {}
    int Pick(int n) { return (int)(rng() % (uint32_t)n); }

    std::string Atom(int depth) {
        switch (Pick(depth > 3 ? 9 : 16)) {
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
        default: return "(" + Expr(depth + 1) + ")";
        }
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
        std::string e = Expr(0);
        switch (Pick(8)) {
        case 0: return "if " + e + " then n = 1 else n = 2";
        case 1: return "for i = " + e + " to " + Expr(0) + "\nn = n + i\nif n > 1000 or n < -1000 then exit for\nnext";
        case 2: return "v[" + e + " and 7] = " + Expr(0) + "\nn = v[3]";
        case 3: return "g " + e + ", " + Expr(0);
        case 4: return "i = 0\ndo while " + e + "\ni = i + 1\nif i > 5 then exit do\nloop\nn = i";
        case 5: return "k = " + e + "\nn = k";
        case 6: return "n = " + e + " : n = n + " + Expr(0);
        default: return "n = " + e;
        }
    }
    std::string Macro() {
        std::string s = "dim a, b, c, n, i, k as integer, v[9], w[5] as integer, t$\n"
                        "function f(x)\nf = x * 3 - 1\nend function\nsub g(x, y)\nn = x - y\nend sub\nsub main\n";
        s += "a = " + std::to_string(Pick(40) - 20) + " : b = " + std::to_string(Pick(100000)) + " : c = -" +
             std::to_string(Pick(7)) + " : k = " + std::to_string(Pick(70000) - 35000) + "\n";
        s += "for i = 0 to 9 : v[i] = i * 7 - 20 : next\nfor i = 0 to 5 : w[i] = 100 - i : next\n";
        s += Pick(2) ? "t$ = \"日本語 text\"\n" : "t$ = space$(" + std::to_string(Pick(3) * 5000) + ")\n";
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
    }
    for (const std::string& body : bodies) {
        std::string source = "dim a, b, n, k as integer, v[9], t$\nsub main\na = 2 : b = 3 : t$ = \"abc\"\n" + body +
                             "\nprint str$(n) + \",\" + str$(a) + \",\" + str$(k)\nend sub\n";
        std::string general;
        std::string ours = RunBothWays(source, &general);
        EXPECT_EQ(ours, general) << body;
    }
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
