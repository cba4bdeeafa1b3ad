# Prints "file:line: ..." for every reading of an HTTP status: a comparison of a status with a
# number in any spelling (`status == 200`, `404 != answer.status`, `statusCode() >= 300`,
# `status / 100 == 2`) and every read of Qt's status attribute. Reading an answer's status is the
# API classes' work, not a page's. Exits 1 when it found one.
# Usage: awk -f scripts/lint-status-200.awk FILE...
{
    line = $0
    sub(/\/\/.*/, "", line)
    status = "[A-Za-z_]*([Ss]tatus|[Hh]ttp[A-Za-z_]*[Cc]ode)[A-Za-z0-9_]*(\\(\\))?"
    number = "[1-5][0-9][0-9]"
    compare = "[ \t]*(==|!=|<=|>=|<|>)[ \t]*"
    if (line ~ (status compare number "([^0-9]|$)") || line ~ ("(^|[^0-9])" number compare "[A-Za-z_.>-]*" status) ||
        line ~ (status "[ \t]*/[ \t]*100([^0-9]|$)") || line ~ /HttpStatusCodeAttribute/) {
        print FILENAME ":" FNR ": an HTTP status read outside an API class"
        found = 1
    }
}
END { exit found }
