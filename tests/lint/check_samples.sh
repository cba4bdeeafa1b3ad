#!/bin/sh
# Runs a lint check over its samples: it must report exactly the lines marked "flagged".
# Usage: check_samples.sh SAMPLES CHECK [ARGUMENT...]; the check gets its arguments, then SAMPLES,
# and reports "file:line: ...".
set -u
samples=$1
shift
expected=$(grep -n '// flagged' "$samples" | cut -d: -f1 | tr '\n' ' ')
reported=$("$@" "$samples" | cut -d: -f2 | tr '\n' ' ')
if [ "$expected" != "$reported" ]; then
    echo "expected reports on lines: $expected"
    echo "reported on lines:         $reported"
    exit 1
fi
echo "reported on lines: $reported"
