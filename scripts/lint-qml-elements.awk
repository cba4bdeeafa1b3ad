# The QML element scanner that the QML lint rules share; a rule is run after it:
#   awk -f scripts/lint-qml-elements.awk -f RULE.awk FILE...
# `scan(line, raw)` walks one line, `line` being `raw` with comments and string literals blanked
# (`blanked`), and keeps a stack of the elements the rule follows. At each "{" it asks the rule's
# `opens(head)` whether the element before it is one (RSTART and RLENGTH set on its name) and then
# calls `started()`; each statement directly inside a followed element goes to the rule's
# `member(blank, text)`; `closeFrame()` runs at its "}" and pops it. `startFile()` resets all of
# this; the rule calls it on each file's first line.

function startFile() {
    depth = 0
    frames = 0
    open = 0
}

function scan(line, raw,    n, start, i, c, head) {
    n = length(line)
    start = 1
    for (i = 1; i <= n; i++) {
        c = substr(line, i, 1)
        if (c == "{") {
            head = substr(line, start, i - start)
            if (frames && depth == frameDepth[frames])
                member(head, substr(raw, start, i - start))
            depth++
            if (opens(head)) {
                frames++
                kind[frames] = substr(head, RSTART, RLENGTH)
                gsub(/^[^A-Za-z]+|[ \t]+$/, "", kind[frames])
                frameDepth[frames] = depth
                frameLine[frames] = FNR
                started()
            }
            start = i + 1
        } else if (c == "}" || c == ";") {
            if (frames && depth == frameDepth[frames])
                member(substr(line, start, i - start), substr(raw, start, i - start))
            start = i + 1
            if (c == "}") {
                if (frames && depth == frameDepth[frames])
                    closeFrame()
                depth--
            }
        }
    }
    if (frames && depth == frameDepth[frames])
        member(substr(line, start), substr(raw, start))
}

# The line with comments and string literals blanked (same length); a block comment that goes on
# past the line end carries over to the next line (`open`).
function blanked(s,    out, i, n, c, d, end, q) {
    out = ""
    n = length(s)
    i = 1
    while (i <= n) {
        if (open) {
            end = index(substr(s, i), "*/")
            if (!end)
                return out spaces(n - i + 1)
            out = out spaces(end + 1)
            i += end + 1
            open = 0
            continue
        }
        c = substr(s, i, 1)
        d = substr(s, i + 1, 1)
        if (c == "/" && d == "/")
            return out spaces(n - i + 1)
        if (c == "/" && d == "*") {
            open = 1
            out = out "  "
            i += 2
        } else if (c == "\"" || c == "'" || c == "`") {
            q = c
            out = out " "
            i++
            while (i <= n && substr(s, i, 1) != q) {
                if (substr(s, i, 1) == "\\") {
                    i++
                    out = out " "
                }
                i++
                out = out " "
            }
            out = out " "
            i++
        } else {
            out = out c
            i++
        }
    }
    return out
}

function spaces(k,    out) {
    out = ""
    while (k-- > 0)
        out = out " "
    return out
}
