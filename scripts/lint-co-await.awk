# Prints "file:line: ..." for every co_await whose expression holds a braced temporary or a
# lambda (`co_await f({...})`, `co_await f([] {...})`): g++ 12 miscompiles those. Such an
# argument is built in a named local first. Exits 1 when it found one.
# Usage: awk -f scripts/lint-co-await.awk FILE...

FNR == 1 && NR > 1 { checkFile() }
{
    file = FILENAME
    lines[FNR] = blanked($0)
    count = FNR
}
END {
    if (NR > 0)
        checkFile()
    exit found ? 1 : 0
}

function isWord(c) { return c ~ /[A-Za-z0-9_]/ }

function spaces(n,    out) {
    out = ""
    while (n-- > 0)
        out = out " "
    return out
}

# The line with comments and string and character literals blanked; a block comment or a raw
# string that goes on past the line end carries over to the next line (`open`, `closing`).
function blanked(s,    out, i, n, c, d, end, j) {
    out = ""
    n = length(s)
    i = 1
    while (i <= n) {
        if (open) {
            end = index(substr(s, i), closing)
            if (!end)
                return out spaces(n - i + 1)
            j = i + end - 1 + length(closing)
            open = 0
            out = out spaces(j - i)
            i = j
            continue
        }
        c = substr(s, i, 1)
        d = substr(s, i + 1, 1)
        if (c == "/" && d == "/")
            return out spaces(n - i + 1)
        if (c == "/" && d == "*") {
            open = 1
            closing = "*/"
            out = out "  "
            i += 2
        } else if (c == "R" && d == "\"" && !isWord(substr(s, i - 1, 1))) {
            closing = substr(s, i + 2)
            closing = ")" substr(closing, 1, index(closing, "(") - 1) "\""
            open = 1
            # The opening R"delim( is one longer than its closing )delim".
            out = out spaces(length(closing) + 1)
            i += length(closing) + 1
        } else if (c == "\"" || (c == "'" && !isWord(substr(s, i - 1, 1)))) {
            # A quote after a word character is a digit separator (1'000), not a literal.
            j = i + 1
            while (j <= n && substr(s, j, 1) != c)
                j += substr(s, j, 1) == "\\" ? 2 : 1
            out = out spaces(j - i + 1)
            i = j + 1
        } else {
            out = out c
            i++
        }
    }
    return out
}

# Walks the postfix expression that starts at `i` of `s`: names, member access, calls and
# subscripts. True when a brace shows up inside it or a lambda starts it.
function holdsTemporary(s, i,    n, c, depth) {
    n = length(s)
    while (i <= n && substr(s, i, 1) ~ /[ \t\n]/)
        i++
    if (substr(s, i, 1) == "[")
        return 1
    while (i <= n) {
        c = substr(s, i, 1)
        if (isWord(c) || c == ":" || c == ".") {
            i++
        } else if (c == "-" && substr(s, i + 1, 1) == ">") {
            i += 2
        } else if (c == "(" || c == "[") {
            depth = 0
            for (; i <= n; i++) {
                c = substr(s, i, 1)
                if (c == "{")
                    return 1
                if (c == "(" || c == "[")
                    depth++
                else if ((c == ")" || c == "]") && --depth == 0)
                    break
            }
            i++
        } else if (c ~ /[ \t\n]/) {
            # Past a line break the expression goes on only with member access or a call.
            while (i <= n && substr(s, i, 1) ~ /[ \t\n]/)
                i++
            c = substr(s, i, 1)
            if (c != "." && c != "(" && !(c == "-" && substr(s, i + 1, 1) == ">"))
                return 0
        } else {
            # `Type{...}` right after a name is a braced temporary too.
            return c == "{"
        }
    }
    return 0
}

function checkFile(    k, s, m, at, offset, rest) {
    for (k = 1; k <= count; k++) {
        if (!index(lines[k], "co_await"))
            continue
        # The expression may run over the following lines.
        s = lines[k]
        for (m = k + 1; m <= count && m <= k + 40; m++)
            s = s "\n" lines[m]
        offset = 0
        rest = lines[k]
        while ((at = index(rest, "co_await")) > 0) {
            offset += at
            if (!isWord(substr(s, offset - 1, 1)) && !isWord(substr(s, offset + 8, 1)) &&
                holdsTemporary(s, offset + 8)) {
                printf "%s:%d: co_await on a braced temporary or a lambda; build it in a named local first\n",
                       file, k
                found = 1
            }
            offset += 7
            rest = substr(lines[k], offset + 1)
        }
    }
    count = 0
    open = 0
}
