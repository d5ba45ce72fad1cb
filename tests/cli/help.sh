#!/usr/bin/env bash
# numora-cli without a known command explains itself and fails; help succeeds.
set -u
cli=$1
"$cli" help | grep -q '^usage: numora-cli' || { echo "help did not print usage"; exit 1; }
if "$cli" no-such-command 2>/dev/null; then echo "unknown command succeeded"; exit 1; fi
"$cli" no-such-command 2>&1 | grep -q "unknown command 'no-such-command'" || { echo "no message"; exit 1; }
echo "1 passed, 0 failed"
