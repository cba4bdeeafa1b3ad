# Prints "file:line: ..." for every busy indicator and every endless animation in QML whose
# `running:` does not ask for `visible`: a running animation repaints the window even where its
# item is not seen. Exits 1 when it found one.
# Usage: awk -f scripts/lint-animation-guards.awk FILE...

FNR == 1 { depth = 0 }
{
    line = $0
    # Line comments hold no code.
    sub(/\/\/.*/, "", line)
    # An object opens: `Type {` or `Type on property {`.
    if (match(line, /^[ \t]*[A-Z][A-Za-z0-9_.]*([ \t]+on[ \t]+[A-Za-z0-9_.]+)?[ \t]*\{/)) {
        depth++
        type[depth] = line
        sub(/^[ \t]*/, "", type[depth])
        sub(/[ \t{].*/, "", type[depth])
        at[depth] = FNR
        endless[depth] = 0
        running[depth] = ""
        inner[depth] = 0
        opened = 1
    } else {
        opened = 0
    }
    # Properties start a line or follow the opening brace or a semicolon.
    if (depth > 0 && match(line, /(^|[{;])[ \t]*running[ \t]*:[^;}]*/)) {
        expression = substr(line, RSTART, RLENGTH)
        sub(/^.*running[ \t]*:/, "", expression)
        running[depth] = expression
    }
    if (depth > 0 && line ~ /(^|[{;])[ \t]*loops[ \t]*:[ \t]*(Animation\.Infinite|-1)/)
        endless[depth] = 1
    # Braces of this line other than the object's own opening one.
    rest = line
    if (opened)
        sub(/\{/, "", rest)
    opens = gsub(/\{/, "{", rest)
    closes = gsub(/\}/, "}", rest)
    inner[depth] += opens - closes
    # Each closing brace too many ends an object; more of them end the objects around it too.
    while (depth > 0 && inner[depth] < 0) {
        excess = inner[depth] + 1
        check()
        depth--
        if (depth > 0)
            inner[depth] += excess
    }
}
END { exit found ? 1 : 0 }

function check() {
    if (type[depth] != "BusyIndicator" && !endless[depth])
        return
    if (running[depth] ~ /visible/)
        return
    printf "%s:%d: %s runs while unseen: give it `running: visible && ...`\n", FILENAME, at[depth], type[depth]
    found = 1
}
