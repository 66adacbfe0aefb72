#!/usr/bin/env bash
# The Debian packages, as a user gets them: built from the tree with dpkg-buildpackage,
# checked by lintian (no errors), their desktop entries and AppStream data validated,
# installed on this machine, the installed programs run (their version, a terminal
# session through the rig, a window, the manual page), then purged, leaving no file.
#
#   tests/debian_packages.sh BUILD_DIR JOBS
#
# BUILD_DIR is the plain build, whose installed_programs_test runs the installed
# programs. Run by tests/run-all.sh; installing needs root (sudo otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$1
jobs=$2
packages=(appgen appgen-window appgen-web)
out=build-deb
as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)

# dpkg-buildpackage writes the packages beside the source folder: a copy of the tree in
# build-deb/ keeps them there.
rm -rf "$out"
mkdir -p "$out/source"
git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -C "$out/source" -xf -
(cd "$out/source" && DEB_BUILD_OPTIONS="parallel=$jobs noddebs" dpkg-buildpackage -b -uc -us >../build.log 2>&1) ||
  { tail -40 "$out/build.log"; exit 1; }
changes=$(ls "$out"/*.changes)
lintian --fail-on error "$changes"

# What the desktop and the software centres read, as packaged.
mkdir -p "$out/window"
dpkg-deb -x "$out"/appgen-window_*.deb "$out/window"
desktop-file-validate "$out"/window/usr/share/applications/*.desktop
appstreamcli validate --no-net "$out"/window/usr/share/metainfo/*.metainfo.xml

# Installed, run from their installed place, and purged.
"${as_root[@]}" dpkg --purge "${packages[@]}" >/dev/null 2>&1 || true
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "$PWD/$out"/*.deb \
  >"$out/install.log"
installed_files=$(dpkg-query -L "${packages[@]}")
version=$(dpkg-query -W -f='${Version}' appgen)
[[ $(appgen --version) == "appgen $version" ]] || { echo "appgen --version: $(appgen --version), package $version" >&2; exit 1; }
man -w appgen >/dev/null
INSTALLED_PROGRAMS=/usr/bin "$build_dir"/tests/installed_programs_test
"${as_root[@]}" apt-get purge -y -qq "${packages[@]}" >>"$out/install.log"

# Nothing of theirs is left: no file, and no folder that only they had.
left=()
while read -r path; do
  [[ -e $path || -L $path ]] || continue
  if [[ -d $path && ! -L $path ]]; then
    [[ -n $(ls -A "$path") ]] || dpkg-query -S "$path" >/dev/null 2>&1 || left+=("$path")
  else
    left+=("$path")
  fi
done <<<"$installed_files"
if ((${#left[@]})); then
  printf 'tests/debian_packages.sh: left behind after purging: %s\n' "${left[@]}" >&2
  exit 1
fi
echo "Debian packages: built, lintian clean of errors, installed, run and purged"
