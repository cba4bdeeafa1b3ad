# Prints "file:line: ..." for every QML Text, Label or ToolTip whose text is not one string literal
# and that does not say how to read it: Qt's default (AutoText) draws text that looks like HTML as
# markup, so a member's name such as <img src=...> would load that address for every reader.
# Such an element sets `textFormat: Text.PlainText` (or RichText/MarkdownText where C++ rendered
# the text); an attached `ToolTip.text` takes only a literal, other tooltips use PlainToolTip.
# Exits 1 when it found one.
# Usage: awk -f scripts/lint-plain-text.awk FILE...

FNR == 1 {
    depth = 0
    frames = 0
    open = 0
}
{
    raw = $0
    line = blanked(raw)
    # Attached tooltips anywhere.
    if (match(line, /ToolTip\.text[ \t]*:/) && !isLiteral(substr(raw, RSTART + RLENGTH)))
        report(FNR, "ToolTip.text with a non-literal text (use PlainToolTip)")
    n = length(line)
    start = 1
    for (i = 1; i <= n; i++) {
        c = substr(line, i, 1)
        if (c == "{") {
            head = substr(line, start, i - start)
            if (frames && depth == frameDepth[frames])
                member(head, substr(raw, start, i - start))
            depth++
            if (match(head, /(^|[^A-Za-z0-9_])(Text|Label|ToolTip)[ \t]*$/)) {
                frames++
                kind[frames] = substr(head, RSTART, RLENGTH)
                gsub(/^[^A-Za-z]+|[ \t]+$/, "", kind[frames])
                frameDepth[frames] = depth
                frameLine[frames] = FNR
                literal[frames] = 0
                decided[frames] = 0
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
END { exit found ? 1 : 0 }

function member(blank, text) {
    if (match(blank, /^[ \t]*text[ \t]*:/))
        literal[frames] = isLiteral(substr(text, RLENGTH + 1))
    else if (match(blank, /^[ \t]*textFormat[ \t]*:/))
        decided[frames] = substr(text, RLENGTH + 1) ~ /^[ \t]*Text\.(PlainText|RichText|MarkdownText)/
    else if (kind[frames] == "ToolTip" && blank ~ /^[ \t]*contentItem[ \t]*:/)
        decided[frames] = 1
}

function closeFrame() {
    if (!literal[frames] && !decided[frames])
        report(frameLine[frames], kind[frames] " with a non-literal text and no textFormat")
    frames--
}

function report(at, what) {
    print FILENAME ":" at ": " what
    found = 1
}

# One string literal, alone or in qsTr(), or a choice between literals (`a ? "x" : "y"`), up to a
# ";", a "}" or a comment.
function isLiteral(s,    t) {
    sub(/^[ \t]+/, "", s)
    t = s
    gsub(/"([^"\\]|\\.)*"|'([^'\\]|\\.)*'/, "\001", t)
    if (t ~ /^[^\001?]+\?[ \t]*\001[ \t]*:[ \t]*([^\001?]+\?[ \t]*\001[ \t]*:[ \t]*)*\001[ \t]*([;}].*|\/\/.*)?$/)
        return 1
    if (match(s, /^qsTr\([ \t]*/)) {
        s = substr(s, RLENGTH + 1)
        if (!match(s, /^("([^"\\]|\\.)*"|'([^'\\]|\\.)*')[ \t]*\)/))
            return 0
    } else if (!match(s, /^("([^"\\]|\\.)*"|'([^'\\]|\\.)*')/))
        return 0
    rest = substr(s, RLENGTH + 1)
    return rest ~ /^[ \t]*([;}].*|\/\/.*)?$/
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
