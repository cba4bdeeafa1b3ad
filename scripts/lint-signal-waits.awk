# Prints "file:line: ..." for every `qCoro(object, &Class::signal ...)`: QCoro 0.8 queues the
# signal's call to an awaiter that may be gone by then. Waits use `awaitSignal` from
# utils/signal_awaiter.h instead. Exits 1 when it found one.
# Usage: awk -f scripts/lint-signal-waits.awk FILE...

FNR == 1 && NR > 1 { checkFile() }
{
    file = FILENAME
    line = $0
    # Line comments hold no code.
    sub(/\/\/.*/, "", line)
    lines[FNR] = line
    count = FNR
}
END {
    if (NR > 0)
        checkFile()
    exit found ? 1 : 0
}

# True when the call whose arguments start at `i` of `s` has a second argument that takes the
# address of a member: the first argument ends at a comma outside any brackets.
function signalWait(s, i,    n, c, depth) {
    n = length(s)
    depth = 0
    for (; i <= n; i++) {
        c = substr(s, i, 1)
        if (c == "(" || c == "[" || c == "{")
            depth++
        else if (c == ")" || c == "]" || c == "}") {
            if (depth-- == 0)
                return 0
        } else if (c == "," && depth == 0) {
            s = substr(s, i + 1)
            sub(/^[ \t\n]*/, "", s)
            return substr(s, 1, 1) == "&"
        } else if (c == ";")
            return 0
    }
    return 0
}

function checkFile(    k, m, s, rest, at, offset) {
    for (k = 1; k <= count; k++) {
        if (!index(lines[k], "qCoro"))
            continue
        # The arguments may run over the following lines.
        s = lines[k]
        for (m = k + 1; m <= count && m <= k + 3; m++)
            s = s "\n" lines[m]
        offset = 0
        rest = s
        while (match(rest, /(^|[^A-Za-z0-9_])qCoro[ \t]*\(/)) {
            at = offset + RSTART + RLENGTH
            if (at <= length(lines[k]) + 1 && signalWait(s, at)) {
                printf "%s:%d: qCoro on a signal; wait with awaitSignal (utils/signal_awaiter.h)\n", file, k
                found = 1
            }
            offset += RSTART + RLENGTH - 1
            rest = substr(s, offset + 1)
        }
    }
    count = 0
}
