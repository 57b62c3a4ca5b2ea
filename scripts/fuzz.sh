#!/usr/bin/env bash
# Fuzzes the scene, template and script readers with libFuzzer for SECONDS (default 60):
#   scripts/fuzz.sh [SECONDS]
# Builds townguard_fuzz in build-fuzz/ with clang (address and undefined-behaviour sanitizers),
# then mutates a scratch copy of tests/fixtures/fuzz. A crash, a hang or a broken invariant stops
# it with status 1 and leaves the input in build-fuzz/artifacts/; keep such a file in
# tests/fixtures/fuzz once it is fixed. Where clang has no libFuzzer, it says so and does nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' > "$probe/p.cpp"
if ! command -v clang++ >/dev/null 2>&1 || ! clang++ -fsanitize=fuzzer "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
  echo "fuzz: clang++ with libFuzzer is not available here; not fuzzing"
  exit 0
fi

jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
if [ ! -f build-fuzz/CMakeCache.txt ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DTOWNGUARD_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build-fuzz -j "$jobs" --target townguard_fuzz

work=build-fuzz/corpus
mkdir -p "$work" build-fuzz/artifacts
cp tests/fixtures/fuzz/* "$work"/
echo "fuzz: the readers for ${seconds}s on one core"
build-fuzz/bin/townguard_fuzz -max_total_time="$seconds" -dict=fuzz/readers.dict -max_len=131072 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/ "$work"
