#!/usr/bin/env bash
# Regenerates content/models/ and the models' credits from the Debian game-data packages.
# Needs the packages installed (see `build/bin/townguard-import --help`); nothing else uses them.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q -o /usr/share/games/openarena/baseoa/pak2-players.pk3 'models/players/*' -d "$work/oa"
unzip -q -o /usr/share/games/trigger-rally/data.zip 'vehicles/*' -d "$work/tr"
cmake --build build --target townguard-import -j3
build/bin/townguard-import --openarena "$work/oa" --trigger "$work/tr" content
