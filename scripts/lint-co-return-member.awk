# Prints "file:line: ..." for every `co_return` of a member as it stands (`co_return m_name;`,
# `co_return m_deps.field;`): QCoro 0.8's promise takes such an lvalue by forwarding reference and
# moves from it, emptying the member. Such a value is returned as a copy, `co_return T(m_name);`.
# Exits 1 when it found one.
# Usage: awk -f scripts/lint-co-return-member.awk FILE...

{
    line = $0
    # Line comments hold no code.
    sub(/\/\/.*/, "", line)
    if (match(line, /(^|[^A-Za-z0-9_])co_return[ \t]+\*?(this->)?m_[A-Za-z0-9_]+((\.|->)[A-Za-z0-9_]+)*[ \t]*;/)) {
        printf "%s:%d: co_return moves from the member; return a copy\n", FILENAME, FNR
        found = 1
    }
}
END { exit found ? 1 : 0 }
