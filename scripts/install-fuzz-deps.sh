#!/usr/bin/env bash
# Installs Debian's clang and its libFuzzer runtime for scripts/fuzz.sh, only when missing.
# Quiet and quick when they are already there.
set -euo pipefail
exec "$(dirname "$0")/install-deps.sh" clang libclang-rt-14-dev
