// Run-time and compile errors: the numbered run-time texts, the rule that
// only the first error of a run is shown, and the message layout "%s %u行\n"
// (file name, source line) in front of every text.  All formatting is
// bounded by the 1,024-byte message block.
#include <cstdio>
#include <cstring>

#include "macroengine/compiler.h"

[[maybe_unused]] static const char Version[] = "@(#)errors.cpp version=1";

constexpr int MESSAGE_BLOCK = 1024;

struct RuntimeErrorRow {
    uint16_t Code;
    const char* Text;
};

static const RuntimeErrorRow kRuntimeErrors[] = {
    {1, "( がありません"},
    {2, ") がないか、または関数の引数が多すぎます"},
    {3, "演算子が無効です"},
    {4, "式が不正です"},
    {5, "式が複雑すぎます"},
    {6, "０で除算しました"},
    {7, " [ がありません"},
    {8, " ] がありません"},
    {9, "型が誤っています"},
    {10, "文字列の演算が複雑すぎます"},
    {11, "配列の添字が宣言されたものより大きすぎます"},
    {12, "メモリが足りません"},
    {13, "引数が多すぎます"},
    {14, "引数が足りません"},
    {15, "内部エラー（原因不明のエラーです）"},
    {16, "引数の値が、指定できる範囲を超えています(引数指定の誤り)"},
    {17, "関数ではないものを関数のように呼び出そうとしました"},
    {18, "文字列が長すぎます"},
    {19, "文法エラー"},
    {20, " %c がありません"},
    {21, "step の値が 0 です"},
    {22, "プロシージャ呼び出しの回数が多すぎて、\nこれ以上実行できません"},
    {23, "関数を直接呼び出すことはできません"},
    {24, "関数呼び出しの回数が多すぎて、\nこれ以上関数を呼び出しできません"},
    {25, "値を取得できません（プロパティ）"},
    {26, "値を設定できません（プロパティ）"},
    {27, "代入できないプロパティ または 返値のあるメソッドは行頭にはおけません"},
    {28, "その他のエラー（原因不明のエラーです）"},
    {29, "ＤＬＬ %s が見つかりません"},
    {30, "ＤＬＬ関数 %s が見つかりません"},
    {31, "誤ったイベント内でのプロパティ・メソッドです"},
    {32, "ドライブまたはディレクトリの指定が誤っています"},
    {33, "中止しました"},
    {34, "引数付きの dir$(xx) が呼び出されていません"},
    {35, "文書を編集していないと使用できないプロパティ・メソッドです"},
    {36, "この文書は変更できません"},
    {37, "ファイルがオープンされていません"},
    {38, "ファイル番号はすでに使用されています"},
    {39, "ファイル(%s)をオープンできません"},
    {40, "ディスクに読み書きできませんでした"},
    {41, "ファイルを最後まで読み切りました"},
    {43, "マクロは中止されました"},
    {44, "キーワードファイルを読み込めません"},
    {45, "ダイアログが作成されていません"},
    {46, "ID が不正です"},
    {47, "このコントロールには使用できません"},
    {48, "アドレスが不正です"},
    {0, nullptr},
};
static_assert(sizeof kRuntimeErrors / sizeof kRuntimeErrors[0] == 48, "47 rows and the end row");

bool runStopFlag;
uint16_t runtimeLine;

const char* RuntimeErrorText(int code) {
    for (const RuntimeErrorRow* row = kRuntimeErrors; row->Text; row++) {
        if (row->Code == code) return row->Text;
    }
    return "";
}

static const char* ContextFileName() {
    const char* name = Ctx().FileName;
    return name ? name : "";
}

// "%s %u行\n" and then the text, within the block.
static void ShowRuntimeMessage(const char* format, va_list args) {
    char block[MESSAGE_BLOCK];
    int n = FormatText(block, sizeof block, "%s %u行\n", ContextFileName(), runtimeLine);
    FormatArgs(block + n, (int)sizeof block - n, format, args);
    ShowRuntimeErrorBox(block);
}

void RaiseRuntimeError(int code, ...) {
    // The evaluator always learns of the error, so that an evaluation in
    // progress stops even when the box is not shown again.
    if (CalcError() == 0) SetCalcError(code);
    if (runStopFlag) return;
    SetCalcError(code);
    runStopFlag = true;
    va_list args;
    va_start(args, code);
    ShowRuntimeMessage(RuntimeErrorText(code), args);
    va_end(args);
}

void RaiseRuntimeErrorCode(int code) {
    const char* text = RuntimeErrorText(code);
    if (std::strstr(text, "%c")) RaiseRuntimeError(code, ' ');
    else RaiseRuntimeError(code, "");
}

static void ShowText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    ShowRuntimeMessage(format, args);
    va_end(args);
}

void RaiseRuntimeErrorText(const char* text) {
    if (CalcError() == 0) SetCalcError(-1);
    if (runStopFlag) return;
    SetCalcError(-1);
    runStopFlag = true;
    ShowText("%s", text ? text : "");
}

void RaiseCompileError(const char* format, ...) {
    SetCompileFailed();
    char block[MESSAGE_BLOCK];
    int n = FormatText(block, sizeof block, "%s %u行\n", ContextFileName(), CompileLineNumber());
    va_list args;
    va_start(args, format);
    FormatArgs(block + n, (int)sizeof block - n, format, args);
    va_end(args);
    MacroTrace("compile error at line %u", CompileLineNumber());
    ShowCompileErrorBox(block);
}
