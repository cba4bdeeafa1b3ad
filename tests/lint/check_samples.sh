#!/bin/sh
# Runs a lint check over its samples: it must report exactly the lines marked "flagged".
# Usage: check_samples.sh SAMPLES CHECK_AWK
set -eu
expected=$(grep -n '// flagged' "$1" | cut -d: -f1 | tr '\n' ' ')
reported=$(awk -f "$2" "$1" | cut -d: -f2 | tr '\n' ' ')
if [ "$expected" != "$reported" ]; then
    echo "expected reports on lines: $expected"
    echo "reported on lines:         $reported"
    exit 1
fi
echo "reported on lines: $reported"
