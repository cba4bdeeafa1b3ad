#!/usr/bin/env bash
# Prints "file:line: text" for every line that breaks one of the house's pattern rules and exits 1
# when one did; comment lines are left alone.
# Usage: lint-patterns.sh RULE FILE...
#   colour    a colour written into QML ("#...", '#...', Qt.rgba(...), Qt.darker/lighter/tint(...),
#             a named colour in either quotes): colours have names in AppTheme, tints come from
#             AppTheme.alpha(colour, a)
#   location  an in-app chat, event, band or venue location built by hand: AppLocations builds them
#   latin1    QLatin1String in any use: QLatin1StringView
#   instance  the body of a program-wide instance(): app/app/app_wiring.cpp makes them all
#   pages     a page that calls the app server, reads JSON of an answer or writes the message
#             cache: the area's owner below the pages does that
set -uo pipefail
rule=$1
shift
grep_options=-nHE
case $rule in
colour)
    # "transparent" is no colour: it stays. Colour names are read in any case.
    named='white|black|red|green|blue|yellow|orange|gray|grey|purple|pink|cyan|magenta'
    quote="[\"']"
    pattern="${quote}#[0-9a-f]{3,8}${quote}|${quote}(${named}|light(gray|grey)|dark(gray|grey))${quote}"
    pattern+="|Qt\\.(rgba|hsla|hsva|darker|lighter|tint)[[:space:]]*\\(|${quote}(rgba?|hsla?)\\("
    grep_options=-nHiE
    ;;
location) pattern='"/(chat|events|bands|locations)/' ;;
latin1) pattern='QLatin1String([^A-Za-z0-9_]|$)' ;;
pages)
    pattern='AppServer|QJsonDocument::fromJson|\.to(Object|Array)\(\)|JsonFields|LenientJson|jsonBody'
    pattern+='|MessageCacheService|upsert(Messages|Rooms)|update(Edited|Deleted)\(|setSyncCursor|purge(Chat|All)\('
    ;;
instance) pattern='([A-Za-z0-9_]+::)+instance\(\)[[:space:]]*(\{.*|//.*)?$|static[^;(]*[ &*]instance\(\)[[:space:]]*(const[[:space:]]*)?\{' ;;
*)
    echo "unknown rule: $rule" >&2
    exit 2
    ;;
esac
if found=$(grep "$grep_options" "$pattern" "$@" | grep -vE '^[^:]*:[0-9]+:[[:space:]]*//'); then
    echo "$found"
    exit 1
fi
exit 0
