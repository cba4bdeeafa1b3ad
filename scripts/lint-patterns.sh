#!/usr/bin/env bash
# Prints "file:line: text" for every line that breaks one of the house's pattern rules and exits 1
# when one did; comment lines are left alone.
# Usage: lint-patterns.sh RULE FILE...
#   colour    a colour written into QML ("#...", Qt.rgba(...), a named colour): colours have names
#             in AppTheme, tints come from AppTheme.alpha(colour, a)
#   location  an in-app chat or event location built by hand: AppLocations builds them
#   latin1    QLatin1String(...): QLatin1StringView
set -uo pipefail
rule=$1
shift
case $rule in
colour)
    # "transparent" is no colour: it stays.
    named='white|black|red|green|blue|yellow|orange|gray|grey|purple|pink|cyan|magenta'
    pattern="\"#[0-9A-Fa-f]{3,8}\"|Qt\\.(rgba|hsla|hsva)\\(|\"(${named}|light(gray|grey)|dark(gray|grey))\""
    ;;
location) pattern='"/(chat|events)/' ;;
latin1) pattern='QLatin1String\(' ;;
*)
    echo "unknown rule: $rule" >&2
    exit 2
    ;;
esac
if found=$(grep -nHE "$pattern" "$@" | grep -vE '^[^:]*:[0-9]+:[[:space:]]*//'); then
    echo "$found"
    exit 1
fi
exit 0
