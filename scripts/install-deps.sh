#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those still missing.
# Usage: scripts/install-deps.sh build|test
set -euo pipefail

build_packages=(cmake make g++ pkg-config freeglut3-dev libglew-dev libgl1-mesa-dri libx11-dev libxtst-dev zlib1g-dev
                console-data gzip)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth sox clang)

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# sudo starts the command with a clean environment, so the variable that
# keeps apt from asking (console-data asks about the keymap) goes on its
# command line.
apt_install() {
  local root=()
  if [[ $(id -u) -ne 0 ]]; then root=(sudo); fi
  echo "Installing: $*"
  "${root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@"
}

install_missing() {
  local missing=()
  for package in "$@"; do
    installed "$package" || missing+=("$package")
  done
  if ((${#missing[@]} > 0)); then apt_install "${missing[@]}"; fi
}

wanted=("${build_packages[@]}")
if [[ "${1:-build}" == "test" ]]; then
  wanted+=("${test_packages[@]}")
fi
install_missing "${wanted[@]}"

# The fuzz targets link clang's own sanitizer and libFuzzer runtime, which
# comes in a package of the clang version that "clang" runs.
if [[ "${1:-build}" == "test" ]]; then
  clang_major="$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)"
  if [[ -z "$clang_major" ]]; then
    echo "cannot tell the version of clang from: $(clang --version | head -n 1)" >&2
    exit 1
  fi
  install_missing "libclang-rt-$clang_major-dev"
fi
