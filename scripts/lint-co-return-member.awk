# Prints "file:line: ..." for every `co_return` of a member as it stands, in any form: `m_name`,
# `(m_name)`, `this->m_name`, `*m_token`, a member's field (`m_deps.field`, `m_client->error`), an
# element (`m_items[0]`, `m_items.first()`), an optional's value (`m_cache.value()`), a member
# moved (`std::move(m_name)`) or chosen by a condition (`ok ? m_name : m_other`), also over more
# than one line. QCoro 0.8's promise takes such an lvalue by forwarding reference and moves from
# it, emptying the member. Such a value is returned as a copy, `co_return T(m_name);`.
# Exits 1 when it found one.
# Usage: awk -f scripts/lint-co-return-member.awk FILE...

function isMember(expression, member) {
    member = "^\\(*\\*?(this->)?m_[A-Za-z0-9_]+((\\.|->)[A-Za-z0-9_]+|\\[[^]]*\\]|(\\.|->)(value|first|front|last|back)\\(\\))*\\)*$"
    if (expression ~ member)
        return 1
    if (match(expression, /^std::move\(.*\)$/))
        return isMember(substr(expression, 11, length(expression) - 11))
    # Both branches of a condition are returned as they stand.
    if (match(expression, /\?.*:/)) {
        split(substr(expression, index(expression, "?") + 1), branches, ":")
        return isMember(branches[1]) || isMember(branches[2])
    }
    return 0
}

# `where`: the line of the co_return whose expression is being read; 0 outside one.
FNR == 1 { where = 0 }
{
    line = $0
    # Line comments hold no code.
    sub(/\/\/.*/, "", line)
    if (!where) {
        start = match(line, /(^|[^A-Za-z0-9_])co_return([^A-Za-z0-9_]|$)/)
        if (!start)
            next
        # What follows the keyword; nothing when the line ends with it.
        pending = substr(line, start)
        sub(/^[^c]*co_return/, "", pending)
        where = FNR
    } else {
        pending = pending " " line
    }
    if (index(pending, ";") == 0)
        next
    expression = substr(pending, 1, index(pending, ";") - 1)
    gsub(/[ \t]+/, "", expression)
    if (expression != "" && isMember(expression)) {
        printf "%s:%d: co_return moves from the member; return a copy\n", FILENAME, where
        found = 1
    }
    where = 0
}
END { exit found ? 1 : 0 }
