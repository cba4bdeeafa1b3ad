# Prints "file:line: ..." for every QML text that is not one string literal and that is drawn in a
# way that may read it as markup: Qt's default (AutoText) draws text that looks like HTML as markup,
# so a member's name such as <img src=...> would load that address for every reader (and in a
# button's label can crash the program).
# - A Text, Label or ToolTip sets `textFormat: Text.PlainText` (or RichText where C++ rendered the
#   text; MarkdownText only in the message bubble); a ToolTip may bring a plain-text contentItem.
# - A Button, ToolButton, ItemDelegate, MenuItem, TabButton or CheckBox with a non-literal `text`
#   draws it with a plain-text contentItem.
# - A Dialog with a non-literal `title` draws it with a plain-text header, a GroupBox with a
#   plain-text label; a Menu's title is a literal.
# - `placeholderText`, an attached `ToolTip.text` and `ToolTip.show(...)` take only literals (other
#   tooltips use PlainToolTip); `Binding on text` is not used.
# - What the check cannot see is refused: an element whose `{` is on the next line and a literal
#   continued with `+` on the next line.
# Exits 1 when it found one.
# Usage: awk -f scripts/lint-qml-elements.awk -f scripts/lint-plain-text.awk FILE...

FNR == 1 {
    startFile()
    previous = ""
    previousLine = 0
    literalLine = 0
}
{
    raw = $0
    line = blanked(raw)
    if (line ~ /^[ \t]*$/)
        next
    if (line ~ /^[ \t]*\{/ && previous ~ /(^|[^A-Za-z0-9_.])[A-Z][A-Za-z0-9_.]*[ \t]*$/)
        report(previousLine, "an element whose { is on the next line")
    if (line ~ /^[ \t]*\+/ && literalLine == previousLine)
        report(FNR, "a literal continued with + on the next line")
    previous = line
    previousLine = FNR
    # Attached tooltips, placeholders and bindings anywhere.
    if (match(line, /ToolTip\.text[ \t]*:/))
        judge(substr(raw, RSTART + RLENGTH), "ToolTip.text with a non-literal text (use PlainToolTip)")
    if (match(line, /(^|[^A-Za-z0-9_])placeholderText[ \t]*:/))
        judge(substr(raw, RSTART + RLENGTH), "placeholderText with a non-literal text")
    if (line ~ /ToolTip\.show[ \t]*\(/)
        report(FNR, "ToolTip.show (use a PlainToolTip)")
    if (line ~ /(^|[^A-Za-z0-9_])Binding[ \t]+on[ \t]+text([^A-Za-z0-9_]|$)/)
        report(FNR, "Binding on text (bind `text` where the format is set)")
    if (line ~ /textFormat[ \t]*:[ \t]*Text\.MarkdownText/ && FILENAME !~ /(^|\/)widgets\/bubble\//)
        report(FNR, "MarkdownText outside the message bubble")
    scan(line, raw)
}
END { exit found ? 1 : 0 }

function opens(head) {
    return match(head, /(^|[^A-Za-z0-9_.])(Text|Label|ToolTip|Button|ToolButton|ItemDelegate|MenuItem|TabButton|CheckBox|Dialog|GroupBox|Menu)[ \t]*$/)
}

function started() {
    # Texts and tooltips show a text their users set; the others may have none.
    literal[frames] = kind[frames] !~ /^(Text|Label|ToolTip)$/
    decided[frames] = 0
}

function member(blank, text,    named) {
    # The property that holds what is shown.
    named = kind[frames] ~ /^(Dialog|GroupBox|Menu)$/ ? "title" : "text"
    if (match(blank, "^[ \t]*" named "[ \t]*:")) {
        literal[frames] = isLiteral(substr(text, RLENGTH + 1))
        if (literal[frames])
            literalLine = FNR
    } else if (kind[frames] ~ /^(Text|Label|ToolTip)$/ && match(blank, /^[ \t]*textFormat[ \t]*:/))
        decided[frames] = substr(text, RLENGTH + 1) ~ /^[ \t]*Text\.(PlainText|RichText|MarkdownText)/
    else if (kind[frames] !~ /^(Text|Label|Dialog|GroupBox|Menu)$/ && blank ~ /^[ \t]*contentItem[ \t]*:/)
        decided[frames] = 1
    else if ((kind[frames] == "Dialog" && blank ~ /^[ \t]*header[ \t]*:/) ||
             (kind[frames] == "GroupBox" && blank ~ /^[ \t]*label[ \t]*:/))
        decided[frames] = 1
}

function closeFrame(    k) {
    k = kind[frames]
    if (!literal[frames] && !decided[frames]) {
        if (k ~ /^(Text|Label|ToolTip)$/)
            report(frameLine[frames], k " with a non-literal text and no textFormat")
        else if (k ~ /^(Dialog|GroupBox|Menu)$/)
            report(frameLine[frames], k " with a non-literal title and no plain-text " \
                   (k == "Dialog" ? "header" : k == "GroupBox" ? "label" : "form"))
        else
            report(frameLine[frames], k " with a non-literal text and no plain-text contentItem")
    }
    frames--
}

# A property outside the elements above that takes only a literal.
function judge(value, what) {
    if (isLiteral(value))
        literalLine = FNR
    else
        report(FNR, what)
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
