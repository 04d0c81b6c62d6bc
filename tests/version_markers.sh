#!/bin/sh
# Every module of the system starts its constant data with its version
# marker, in one form:
#   [[maybe_unused]] static const char Version[] = "@(#)<file> version=<N>";
# where <file> is the module's source file name.  Prints each module that
# has none, more than one, or one of another form, and fails then.
# Usage: version_markers.sh [source root]
cd "${1:-$(dirname "$0")/..}" || exit 2
find common textstore editing display shell search macrohost macroengine \
     -name '*.cpp' 2>/dev/null | LC_ALL=C sort |
xargs awk '
FNR == 1 {
    if (prev != "") check()
    prev = FILENAME; good = 0; other = 0; otherLine = 0
    name = FILENAME; sub(/.*\//, "", name)
    want = "[[maybe_unused]] static const char Version[] = \"@(#)" name " version="
}
/@\(#\)/ && /static const char/ {
    if (index($0, want) == 1 && substr($0, length(want) + 1) ~ /^[0-9]+";$/) good++
    else if (!otherLine) { other++; otherLine = FNR }
}
function check() {
    if (good == 1 && !other) return
    if (other) printf "%s:%d: a version marker of another form\n", prev, otherLine
    else if (good > 1) printf "%s: more than one version marker\n", prev
    else printf "%s: no version marker\n", prev
    printf "  (the form: %s1\";)\n", wantOf(prev)
    bad++
}
function wantOf(f,   n) { n = f; sub(/.*\//, "", n); return "[[maybe_unused]] static const char Version[] = \"@(#)" n " version=" }
END {
    if (prev != "") check()
    if (bad) { printf "%d module(s) without a version marker of the one form\n", bad; exit 1 }
}'
