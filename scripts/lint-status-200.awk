# Prints "file:line: ..." for every comparison of an HTTP status with 200 (`status == 200`,
# `200 != result.status`): reading an answer's status is the API classes' work, not a page's.
# Exits 1 when it found one.
# Usage: awk -f scripts/lint-status-200.awk FILE...
{
    line = $0
    sub(/\/\/.*/, "", line)
    if (line ~ /status[ \t]*(==|!=)[ \t]*200([^0-9]|$)/ || line ~ /(^|[^0-9])200[ \t]*(==|!=)[ \t]*[A-Za-z_.>-]*status/) {
        print FILENAME ":" FNR ": a status compared with 200 outside an API class"
        found = 1
    }
}
END { exit found }
