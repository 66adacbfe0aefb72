#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every test: a plain build, a build
# under AddressSanitizer and UndefinedBehaviorSanitizer, a short fuzzing run, and the
# browser edition with its tests in headless Chromium, after a check that the sources
# keep the tree's format; and the Debian packages, built, installed, run and purged.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake pkg-config git clang-format googletest libgtest-dev groff-base libvterm-dev screen tmux libncurses-dev ansilove libpng-dev libsdl2-dev xvfb libx11-dev libxtst-dev clang libclang-rt-dev emscripten chromium debhelper lintian appstream desktop-file-utils man-db openbsd-inetd telnet x11-utils openssh-server openssh-client)
# The browser tests install puppeteer-core with npm; a node from elsewhere may bring its own npm.
command -v npm >/dev/null || packages+=(npm)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  as_root=()
  [[ $(id -u) -eq 0 ]] || as_root=(sudo)
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${missing[@]}"
fi

# The browser tests install puppeteer-core from npm's registry: find out now, not after the long build.
if ! npm ping --fetch-retries=0 >/dev/null 2>&1; then
  echo "tests/run-all.sh: npm cannot reach its registry ($(npm config get registry)); the browser tests install puppeteer-core from it" >&2
  exit 1
fi

jobs=$(nproc)
# The tree's own format, before anything is built.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
# The Debian packages: built, checked, installed, run from where they install, purged.
bash tests/debian_packages.sh build "$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DBUILD_FUZZERS=ON -DBUILD_TESTING=ON
cmake --build build-fuzz -j "$jobs" --target input_decoder_fuzz renderer_fuzz
# The input decoder's corpus starts from the decoder test's tables and keeps what earlier runs found.
mkdir -p build-fuzz/corpus
cp tests/fuzz/input_decoder_seeds/* build-fuzz/corpus/
build-fuzz/tests/input_decoder_fuzz -max_total_time=30 -rss_limit_mb=2048 -dict=tests/fuzz/input_decoder_fuzz.dict \
  build-fuzz/corpus
mkdir -p build-fuzz/renderer_corpus
build-fuzz/tests/renderer_fuzz -max_total_time=20 -rss_limit_mb=2048 build-fuzz/renderer_corpus

# The browser edition: a configure of its own with emcc (emcc's libraries are built inside
# build-web/), its pages driven by headless Chromium.
emcmake cmake -S . -B build-web -DBUILD_TESTING=ON
cmake --build build-web -j "$jobs"
ctest --test-dir build-web --output-on-failure -j "$jobs"
