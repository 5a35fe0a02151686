#!/usr/bin/env bash
# Installs the Debian packages the build needs, once. Usage: setup.sh [windows] [bench] [fuzz]
# The windows leg also fetches Lua's sources for the cross build into build/deps.
set -euo pipefail

cd "$(dirname "$0")/.."
fetch_lua=0
# libdw names the frames of crash reports. expat and the XML files of
# shared-mime-info and iso-codes: the XML parser's tests read them beside expat.
packages=(cmake ninja-build g++ libgtest-dev googletest libbenchmark-dev liblua5.1-0-dev
          libexpat1-dev shared-mime-info iso-codes libdw-dev)
for leg in "$@"; do
  case "$leg" in
    windows) packages+=(g++-mingw-w64-i686 wine wine32:i386 dpkg-dev); fetch_lua=1 ;;
    # Peers the benchmarks compare with, and callgrind for their profiles.
    bench) packages+=(libspdlog-dev libmimalloc-dev libpugixml-dev valgrind) ;;
    # libFuzzer and the sanitizers' run-times come with clang's run-time package.
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if printf '%s\n' "${missing[@]}" | grep -q ':i386$'; then
    dpkg --print-foreign-architectures | grep -q '^i386$' || $sudo dpkg --add-architecture i386
  fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The Windows build compiles Lua from Debian's lua5.1 source package. apt runs
# on a configuration of its own under build/deps/apt, so the machine's sources
# stay as they are; no root is needed for a source download.
lua_dir=build/deps/lua5.1
if [ "$fetch_lua" = 1 ] && [ ! -f "$lua_dir/src/lua.h" ]; then
  apt_dir="$PWD/build/deps/apt"
  rm -rf "$apt_dir"
  mkdir -p "$apt_dir"/etc/sources.list.d "$apt_dir"/etc/preferences.d \
           "$apt_dir"/state/lists/partial "$apt_dir"/cache/archives/partial "$apt_dir"/work
  . /etc/os-release
  echo "deb-src http://deb.debian.org/debian ${VERSION_CODENAME} main" >"$apt_dir/etc/sources.list"
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/etc/sources.list"
            -o "Dir::Etc::SourceParts=$apt_dir/etc/sources.list.d"
            -o "Dir::Etc::Preferences=$apt_dir/etc/preferences"
            -o "Dir::Etc::PreferencesParts=$apt_dir/etc/preferences.d"
            -o "Dir::State=$apt_dir/state" -o "Dir::Cache=$apt_dir/cache"
            -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)")
  echo "Fetching the lua5.1 source package"
  apt-get "${apt_opts[@]}" -qq update
  (cd "$apt_dir/work" && apt-get "${apt_opts[@]}" -qq source lua5.1 >/dev/null)
  rm -rf "$lua_dir"
  mv "$apt_dir"/work/lua5.1-*/ "$lua_dir"
fi
