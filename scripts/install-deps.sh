#!/usr/bin/env bash
# Installs the Debian packages Townguard builds and tests with, only those that are missing.
# Quiet and quick when everything is already there. With package names as arguments it installs
# those instead (scripts/install-fuzz-deps.sh uses that).
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libbullet-dev libsqlite3-dev nlohmann-json3-dev libspdlog-dev libglm-dev libepoxy-dev
  libgtest-dev libgmock-dev libbenchmark-dev libstb-dev fonts-dejavu-core libtinygltf-dev libmeshoptimizer-dev
  xvfb xauth libgl1-mesa-dri
)

[ $# -gt 0 ] && PACKAGES=("$@")

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "townguard: installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "townguard: these packages are missing and I am not root and have no sudo: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
