#!/bin/sh
# Names every field of the Document record (textstore/document.h) that the
# program reads but never writes: such a field keeps the zero of a fresh
# slot whatever the program does, so the code that reads it works only
# where a test sets it by hand.  Tests and benchmarks are not looked at.
# Prints each one with a place that reads it and fails when there is one.
#
# The sources are read line by line with comments and literals taken out.
# A member access `->Name` or `.Name` is a write when it is
#   - followed by an assignment (=, +=, -=, *=, /=, %=, &=, |=, ^=, <<=, >>=)
#     or by ++ / --, after any subscripts and member selections
#     (`doc->JumpHistory[i] = `, `doc->SelectAnchor.Row = `), or preceded
#     by ++ / -- (`++doc->ChangeCount`);
#   - the operand of & (`&doc->Name`, its address handed to a setter, a
#     dialog table or memset/memcpy), or bound to a reference (`T& r =
#     doc->Name`);
#   - a whole argument of a call of a function that the sources declare
#     with a non-const reference parameter (written `Type& name`, the
#     sources' style, which tells it from a bitwise and); a field that is an
#     array, handed whole to any function (memcpy(doc->Steps, ...));
#   - named in offsetof(Document, Name) (the tables that read and write
#     fields by their offset).
# Zeroing or copying the whole record (memset of the slot, `*a = *b`) and
# exchanging two records' fields (std::swap) give no field a value of its
# own: they count neither as a write nor as a read.  Any other access is a
# read.  A member of another record with the same name counts as well; that
# can hide a field, never name one wrongly unless only the other record's
# member is read.
# Usage: document_fields.sh [source root]; with DOCUMENT_FIELDS_DEBUG set
# it also prints a place where each written field is written.
cd "${1:-$(dirname "$0")/..}" || exit 2
files=$(find common textstore editing display shell search macrohost macroengine platform \
     \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | LC_ALL=C sort)
[ -n "$files" ] || { echo "document_fields.sh: no sources under $(pwd)"; exit 2; }
awk '
# The text of a line without comments, character and string literals.
function clean(s,    out, i, c, n, q) {
    out = ""
    n = length(s)
    for (i = 1; i <= n; i++) {
        c = substr(s, i, 1)
        if (inComment) {
            if (c == "*" && substr(s, i + 1, 1) == "/") { inComment = 0; i++ }
            continue
        }
        if (c == "/" && substr(s, i + 1, 1) == "/") break
        if (c == "/" && substr(s, i + 1, 1) == "*") { inComment = 1; i++; continue }
        if (c == "\"" || c == "\047") {
            q = c
            out = out " "
            for (i++; i <= n; i++) {
                c = substr(s, i, 1)
                if (c == "\\") { i++; continue }
                if (c == q) break
            }
            continue
        }
        out = out c
    }
    return out
}
# The fields of struct Document, from its declarations.
function readFields(path,    line, text, inside, decl, parts, n, i, name) {
    inside = 0
    decl = ""
    while ((getline line < path) > 0) {
        text = clean(line)
        if (!inside) {
            if (text ~ /^struct Document[ \t]*\{/) inside = 1
            continue
        }
        if (text ~ /^};/) break
        decl = decl " " text
        if (decl !~ /;/) continue
        sub(/;.*$/, "", decl)
        gsub(/\[[^]]*\]/, "[]", decl)
        gsub(/=[^,]*/, "", decl)
        n = split(decl, parts, ",")
        for (i = 1; i <= n; i++) {
            name = parts[i]
            gsub(/[ \t]+$/, "", name)
            array = name ~ /\[\]$/
            sub(/\[\]$/, "", name)
            if (match(name, /[A-Za-z_][A-Za-z0-9_]*$/)) {
                name = substr(name, RSTART, RLENGTH)
                if (name != "") { isField[name] = 1; order[++fieldCount] = name; if (array) isArray[name] = 1 }
            }
        }
        decl = ""
    }
    close(path)
}
# Index just after the subscripts and member selections that follow a
# member name ending at index i - 1.
function skipSelectors(s, i,    n, c, depth) {
    n = length(s)
    for (;;) {
        while (substr(s, i, 1) ~ /[ \t]/) i++
        c = substr(s, i, 1)
        if (c == "[") {
            depth = 0
            for (; i <= n; i++) {
                c = substr(s, i, 1)
                if (c == "[") depth++
                else if (c == "]" && --depth == 0) { i++; break }
            }
            continue
        }
        if (c == "." && substr(s, i + 1, 1) ~ /[A-Za-z_]/) {
            for (i++; substr(s, i, 1) ~ /[A-Za-z0-9_]/; i++) {}
            continue
        }
        if (c == "-" && substr(s, i + 1, 1) == ">") {
            for (i += 2; substr(s, i, 1) ~ /[ \t]/; i++) {}
            for (; substr(s, i, 1) ~ /[A-Za-z0-9_]/; i++) {}
            continue
        }
        return i
    }
}
# The name of the function whose call holds the text before index i as a
# whole argument ("" when the access is part of a larger expression).
function enclosingCall(s, i,    depth, c, j, k) {
    depth = 0
    for (j = i - 1; j >= 1; j--) {
        c = substr(s, j, 1)
        if (c == ")" || c == "]") depth++
        else if (c == "(" || c == "[") {
            if (depth == 0) break
            depth--
        } else if (depth == 0 && (c == "," || c == ";" || c == "{")) {
            break
        }
    }
    if (j < 1 || substr(s, j, 1) != "(") {
        if (j >= 1 && substr(s, j, 1) == ",") {
            # the argument list: walk on to its opening parenthesis
            for (depth = 0; j >= 1; j--) {
                c = substr(s, j, 1)
                if (c == ")") depth++
                else if (c == "(") { if (depth == 0) break; depth-- }
            }
            if (j < 1) return ""
        } else {
            return ""
        }
    }
    for (k = j - 1; k >= 1 && substr(s, k, 1) ~ /[ \t]/; k--) {}
    c = substr(s, 1, k)
    if (match(c, /[A-Za-z_][A-Za-z0-9_]*$/)) return substr(c, RSTART, RLENGTH)
    return ""
}
BEGIN {
    split("if while for switch return sizeof alignof decltype catch", words, " ")
    for (w in words) keyword[words[w]] = 1
    readFields("textstore/document.h")
    if (!fieldCount) { print "document_fields.sh: no fields of struct Document found"; failed = 2; exit 2 }
}
FNR == 1 { inComment = 0 }
{
    text = clean($0)
    # Functions with a non-const reference parameter: a field handed to
    # one may be written.
    rest = text
    while (match(rest, /[A-Za-z_][A-Za-z0-9_]*[ \t]*\([^()]*[A-Za-z0-9_>]&[ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*[,)]/)) {
        decl = substr(rest, RSTART, RLENGTH)
        fn = decl
        sub(/[ \t]*\(.*$/, "", fn)
        params = decl
        sub(/^[^(]*\(/, "", params)
        np = split(params, plist, ",")
        for (p = 1; p <= np; p++)
            if (plist[p] ~ /[A-Za-z0-9_>]&[ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*\)?$/ && plist[p] !~ /(^|[^A-Za-z0-9_])const([^A-Za-z0-9_]|$)/ && plist[p] !~ /&&/ && !(fn in keyword))
                refFunction[fn] = 1
        rest = substr(rest, RSTART + RLENGTH)
    }
    rest = text
    while (match(rest, /offsetof[ \t]*\([ \t]*Document[ \t]*,[ \t]*[A-Za-z_][A-Za-z0-9_]*/)) {
        name = substr(rest, RSTART, RLENGTH)
        sub(/^.*,[ \t]*/, "", name)
        if (name in isField) written[name] = FILENAME ":" FNR
        rest = substr(rest, RSTART + RLENGTH)
    }
    lines[++lineCount] = text
    where[lineCount] = FILENAME ":" FNR
}
END {
    if (failed) exit failed
    for (l = 1; l <= lineCount; l++) {
        text = lines[l]
        offset = 0
        rest = text
        while (match(rest, /(->|\.)[ \t]*[A-Za-z_][A-Za-z0-9_]*/)) {
            start = offset + RSTART
            access = substr(rest, RSTART, RLENGTH)
            name = access
            sub(/^(->|\.)[ \t]*/, "", name)
            after = start + RLENGTH
            offset += RSTART + RLENGTH - 1
            rest = substr(text, offset + 1)
            if (!(name in isField)) continue
            # A number like 1.5 or a member of a member is no access of the record.
            before = substr(text, 1, start - 1)
            if (substr(access, 1, 1) == "." && before ~ /[0-9]$/ && before !~ /[A-Za-z_][A-Za-z0-9_]*$/) continue
            tail = substr(text, skipSelectors(text, after))
            call = enclosingCall(text, start)
            if (call == "swap") continue
            write = 0
            if (tail ~ /^(=([^=]|$)|\+=|-=|\*=|\/=|%=|&=|\|=|\^=|<<=|>>=|\+\+|--)/) write = 1
            # the object expression before the access: a name, subscripts,
            # calls, parentheses and member selections
            object = before
            sub(/[A-Za-z_][A-Za-z0-9_]*([ \t]*(\[[^]]*\]|\([^()]*\)))*[ \t]*$/, "", object)
            sub(/[ \t(*]*$/, "", object)
            if (object ~ /(\+\+|--)$/) write = 1
            if (object ~ /&$/ && object !~ /&&$/) write = 1
            if (object ~ /&[ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*=$/) write = 1
            if (call != "" && (call in refFunction)) write = 1
            if (call != "" && !(call in keyword) && (name in isArray) && tail ~ /^[,)]/) write = 1
            if (write) { if (!(name in written)) written[name] = where[l] }
            else if (!(name in readAt)) readAt[name] = where[l]
        }
    }
    bad = 0
    for (i = 1; i <= fieldCount; i++) {
        name = order[i]
        if ((name in readAt) && !(name in written)) {
            print "Document." name " is read (" readAt[name] ") but never written by the program"
            bad++
        }
    }
    if (ENVIRON["DOCUMENT_FIELDS_DEBUG"] != "") for (name in written) print "written " name " " written[name]
    if (bad) exit 1
}
' $files
