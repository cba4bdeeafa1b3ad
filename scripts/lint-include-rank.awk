# Prints "file:line: ..." for every `#include "folder/..."` that runs upward: a file in app/ may
# include its own rank and the ranks below it, in the order
#   app/app > screens > navigation, widgets, providers > services > api, models > utils
#   > theme, data, platform
# Includes outside these folders (generated headers, a unit's own .moc) are not ranked. In a
# sample file, a line "// as: app/<folder>/<file>" makes the lines after it count as that file's.
# Exits 1 when it found one.
# Usage: awk -f scripts/lint-include-rank.awk FILE...

BEGIN {
    rank["app"] = 0
    rank["screens"] = 1
    rank["navigation"] = 2; rank["widgets"] = 2; rank["providers"] = 2
    rank["services"] = 3
    rank["api"] = 4; rank["models"] = 4
    rank["utils"] = 5
    rank["theme"] = 6; rank["data"] = 6; rank["platform"] = 6
}
FNR == 1 { path = FILENAME }
/^\/\/ as: / { path = $3; next }
/^#include "/ {
    split(path, parts, "/")
    if (parts[1] != "app" || !(parts[2] in rank))
        next
    target = $2
    gsub(/"/, "", target)
    if (index(target, "/") == 0)
        next
    folder = substr(target, 1, index(target, "/") - 1)
    if (!(folder in rank))
        next
    if (rank[folder] < rank[parts[2]]) {
        printf "%s:%d: %s in app/%s/ includes upward: %s\n", FILENAME, FNR, path, parts[2], target
        found = 1
    }
}
END { exit found ? 1 : 0 }
