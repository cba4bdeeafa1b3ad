# Prints "file:line: ..." for every Image, AnimatedImage or BorderImage whose source is not one of
# the program's resources and that sets no sourceSize: without one a picture is decoded at the
# size its file claims, and a small file can claim hundreds of MiB. A literal source without a
# scheme (or with "qrc:") is a resource. Exits 1 when it found one.
# Usage: awk -f scripts/lint-image-source-size.awk FILE...

FNR == 1 {
    depth = 0
    frames = 0
}
{
    raw = $0
    # Strings hold no braces; line comments hold no code.
    line = raw
    gsub(/"([^"\\]|\\.)*"|'([^'\\]|\\.)*'/, "\"\"", line)
    sub(/\/\/.*/, "", line)
    n = length(line)
    start = 1
    for (i = 1; i <= n; i++) {
        c = substr(line, i, 1)
        if (c == "{") {
            head = substr(line, start, i - start)
            if (frames && depth == frameDepth[frames])
                member(head)
            depth++
            if (match(head, /(^|[^A-Za-z0-9_.])(Image|AnimatedImage|BorderImage)[ \t]*$/)) {
                frames++
                kind[frames] = substr(head, RSTART, RLENGTH)
                gsub(/^[^A-Za-z]+|[ \t]+$/, "", kind[frames])
                frameDepth[frames] = depth
                frameLine[frames] = FNR
                outside[frames] = 0
                sized[frames] = 0
            }
            start = i + 1
        } else if (c == "}" || c == ";") {
            if (frames && depth == frameDepth[frames])
                member(substr(line, start, i - start))
            start = i + 1
            if (c == "}") {
                if (frames && depth == frameDepth[frames])
                    closeFrame()
                depth--
            }
        }
    }
    if (frames && depth == frameDepth[frames])
        member(substr(line, start))
}
END { exit found ? 1 : 0 }

# `source:` is judged on the raw line, where its literal can be read.
function member(segment) {
    if (match(segment, /^[ \t]*source[ \t]*:/))
        outside[frames] = !isResource(raw)
    else if (segment ~ /^[ \t]*sourceSize([ \t]*:|\.(width|height)[ \t]*:)/)
        sized[frames] = 1
}

function isResource(s) {
    if (!match(s, /source[ \t]*:[ \t]*/))
        return 0
    s = substr(s, RSTART + RLENGTH)
    return s ~ /^"(qrc:[^"]*|[^":]*)"[ \t]*([;}].*|\/\/.*)?$/
}

function closeFrame() {
    if (outside[frames] && !sized[frames]) {
        print FILENAME ":" frameLine[frames] ": " kind[frames] " with a source from outside and no sourceSize"
        found = 1
    }
    frames--
}
