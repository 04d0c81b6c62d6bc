#!/bin/sh
# Holds the order of the subsystems:
#   common <- textstore <- editing <- display <- shell,
# with search and macrohost beside the shell, macroengine on common alone
# and platform below them all.  An include that runs against that order
# (from a folder to a higher one) must land on the higher folder's door,
# <folder>/services.h; macroengine includes only common and itself, and
# other folders reach macroengine only through macroengine/macroapi.h.
# Prints every other such include as file:line and fails when there is one.
# Usage: include_order.sh [source root]
cd "${1:-$(dirname "$0")/..}" || exit 2
find common textstore editing display shell search macrohost macroengine platform \
     -name '*.cpp' -o -name '*.h' 2>/dev/null | LC_ALL=C sort |
xargs awk '
function level(f) {
    if (f == "platform") return -1
    if (f == "common") return 0
    if (f == "textstore") return 1
    if (f == "editing") return 2
    if (f == "display") return 3
    if (f == "shell" || f == "search" || f == "macrohost") return 4
    if (f == "macroengine") return 5
    return -2
}
/^[ \t]*#[ \t]*include[ \t]*"/ {
    target = $0
    sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
    while (sub(/^\.\.?\//, "", target)) {}
    if (index(target, "/") == 0) next
    from = FILENAME; sub(/\/.*$/, "", from)
    to = target; sub(/\/.*$/, "", to)
    if (from == to || level(to) == -2) next
    why = ""
    if (from == "platform")
        why = "the platform layer includes nothing of the system"
    else if (from == "macroengine") {
        if (to != "common" && to != "platform")
            why = "macroengine builds on common alone"
    } else if (to == "macroengine") {
        if (target != "macroengine/macroapi.h")
            why = "use macroengine/macroapi.h, the engine\047s one door"
    } else if (level(to) > level(from) && target != to "/services.h")
        why = "against the order " from " -> " to "; use " to "/services.h (declare what " from " needs there)"
    if (why != "") {
        printf "%s:%d: #include \"%s\": %s\n", FILENAME, FNR, target, why
        bad++
    }
}
END {
    if (bad) { printf "%d include(s) against the order of the subsystems\n", bad; exit 1 }
}'
