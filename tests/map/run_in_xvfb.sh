#!/usr/bin/env bash
# Runs a test in a virtual X display. Chromium refuses its sandbox to root (containers, CI), so
# only then it goes without one.
set -euo pipefail
if [[ $(id -u) == 0 ]]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
