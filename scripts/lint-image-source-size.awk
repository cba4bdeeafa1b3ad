# Prints "file:line: ..." for every Image, AnimatedImage or BorderImage whose source is not one of
# the program's resources and that sets no sourceSize: without one a picture is decoded at the
# size its file claims, and a small file can claim hundreds of MiB. A literal source without a
# scheme (or with "qrc:") is a resource. Exits 1 when it found one.
# Usage: awk -f scripts/lint-qml-elements.awk -f scripts/lint-image-source-size.awk FILE...

FNR == 1 {
    startFile()
}
{
    raw = $0
    scan(blanked(raw), raw)
}
END { exit found ? 1 : 0 }

function opens(head) {
    return match(head, /(^|[^A-Za-z0-9_.])(Image|AnimatedImage|BorderImage)[ \t]*$/)
}

function started() {
    outside[frames] = 0
    sized[frames] = 0
}

# `source:` is judged on the raw text, where its literal can be read.
function member(blank, text) {
    if (match(blank, /^[ \t]*source[ \t]*:/))
        outside[frames] = !isResource(text)
    else if (blank ~ /^[ \t]*sourceSize([ \t]*:|\.(width|height)[ \t]*:)/)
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
