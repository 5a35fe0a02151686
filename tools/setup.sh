#!/usr/bin/env bash
# Installs the Debian packages the build needs, once. Usage: setup.sh [windows] [bench]
set -euo pipefail

packages=(cmake ninja-build g++ libgtest-dev googletest libbenchmark-dev liblua5.1-0-dev)
for leg in "$@"; do
  case "$leg" in
    windows) packages+=(g++-mingw-w64-i686 wine wine32:i386) ;;
    # Peers the benchmarks compare with.
    bench) packages+=(libspdlog-dev) ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if printf '%s\n' "${missing[@]}" | grep -q ':i386$'; then
  dpkg --print-foreign-architectures | grep -q '^i386$' || $sudo dpkg --add-architecture i386
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
