# Checks the includes of app/ and prints "file:line: ..." for each one that breaks a rule; exits 1
# when it found one. Two checks, chosen with -v check=...:
#   rank     includes run downward: a file in app/ may include its own rank and the ranks below,
#              app/app > screens > navigation, widgets, providers > services > api, models > utils
#              > theme, data, platform
#   circle   no circle between units (a header and its source): every include that lies on one is
#            reported
# Every form counts: "folder/file.h", <folder/file.h>, "../file.h" and a bare "file.h", which is
# looked up beside the including file and then among the files of app/ (-v root=... names the
# checkout; the current folder by default). Includes outside app/ (Qt, generated headers, a unit's
# own .moc) are not checked. In a sample file, a line "// as: app/<folder>/<file>" makes the lines
# after it count as that file's.
# Usage: awk -v check=rank|circle [-v root=CHECKOUT] -f scripts/lint-includes.awk FILE...

BEGIN {
    rank["app"] = 0
    rank["screens"] = 1
    rank["navigation"] = 2; rank["widgets"] = 2; rank["providers"] = 2
    rank["services"] = 3
    rank["api"] = 4; rank["models"] = 4
    rank["utils"] = 5
    rank["theme"] = 6; rank["data"] = 6; rank["platform"] = 6
    if (root == "")
        root = "."
    listing = "git -C '" root "' ls-files -- 'app/*.h' 'app/*.cpp'"
    while ((listing | getline known) > 0) {
        exists[known] = 1
        name = known
        sub(/.*\//, "", name)
        # A name two files share is left unresolved.
        unique = !(name in byName)
        byName[name] = unique ? known : ""
    }
    close(listing)
}

function folderOf(path) {
    sub(/\/[^\/]*$/, "", path)
    return path
}

# The folder below app/ that ranks the file `path` ("app/services/chat/x.h" → "services").
function topFolder(path, parts) {
    split(path, parts, "/")
    return parts[2]
}

# "a/b/../c" → "a/c"
function normalised(path, parts, count, i, out, depth, kept) {
    count = split(path, parts, "/")
    depth = 0
    for (i = 1; i <= count; i++) {
        if (parts[i] == "." || parts[i] == "")
            continue
        if (parts[i] == ".." && depth > 0) {
            depth--
            continue
        }
        kept[++depth] = parts[i]
    }
    out = ""
    for (i = 1; i <= depth; i++)
        out = out (i > 1 ? "/" : "") kept[i]
    return out
}

# The file of app/ that `target`, included from `from`, names; "" for one outside app/.
function resolved(target, from, first) {
    if (target ~ /^\.\.?\//)
        return normalised(folderOf(from) "/" target)
    if (index(target, "/") > 0) {
        first = substr(target, 1, index(target, "/") - 1)
        return (first in rank) ? "app/" target : ""
    }
    if ((folderOf(from) "/" target) in exists)
        return folderOf(from) "/" target
    return (target in byName) ? byName[target] : ""
}

function unitOf(path) {
    sub(/\.(h|cpp)$/, "", path)
    return path
}

FNR == 1 { path = FILENAME }
/^\/\/ as: / {
    # A sample's unit stands beside the others, header and source.
    path = $3
    exists[unitOf(path) ".h"] = 1
    exists[unitOf(path) ".cpp"] = 1
    next
}
/^[ \t]*#[ \t]*include[ \t]*[<"]/ {
    if (path !~ /^app\// || !(topFolder(path) in rank))
        next
    target = $0
    sub(/^[ \t]*#[ \t]*include[ \t]*[<"]/, "", target)
    sub(/[>"].*/, "", target)
    file = resolved(target, path)
    if (file == "" || !(topFolder(file) in rank))
        next
    if (check == "rank") {
        if (rank[topFolder(file)] < rank[topFolder(path)]) {
            printf "%s:%d: %s in app/%s/ includes upward: %s\n", FILENAME, FNR, path, topFolder(path), file
            found = 1
        }
        next
    }
    from = unitOf(path)
    to = unitOf(file)
    if (from == to)
        next
    edges++
    edgeFrom[edges] = from
    edgeTo[edges] = to
    edgeWhere[edges] = FILENAME ":" FNR
    edgeText[edges] = path " includes " file
    if (!((from, to) in adjacent)) {
        adjacent[from, to] = 1
        successors[from] = successors[from] SUBSEP to
    }
    units[from] = 1
    units[to] = 1
}

# Tarjan's strongly connected components; units of one component lie on a circle together.
function visit(unit, list, count, i, next_unit, member) {
    order[unit] = low[unit] = ++counter
    stack[++depth] = unit
    onStack[unit] = 1
    count = split(successors[unit], list, SUBSEP)
    for (i = 2; i <= count; i++) {
        next_unit = list[i]
        if (!(next_unit in order)) {
            visit(next_unit)
            if (low[next_unit] < low[unit])
                low[unit] = low[next_unit]
        } else if (onStack[next_unit] && order[next_unit] < low[unit]) {
            low[unit] = order[next_unit]
        }
    }
    if (low[unit] == order[unit]) {
        components++
        do {
            member = stack[depth--]
            onStack[member] = 0
            component[member] = components
        } while (member != unit)
    }
}

END {
    if (check == "circle") {
        for (unit in units)
            if (!(unit in order))
                visit(unit)
        for (i = 1; i <= edges; i++) {
            if (component[edgeFrom[i]] == component[edgeTo[i]]) {
                printf "%s: include circle: %s\n", edgeWhere[i], edgeText[i]
                found = 1
            }
        }
    }
    exit found ? 1 : 0
}
