#!/usr/bin/env bash
# Installs, from Debian's packages, what the build, the tests and their
# outside judges need and the machine does not have yet.  Run by both of
# the README's commands and by CI.  Without root (or sudo without a
# password) it names the missing packages and stops.
set -euo pipefail
pkgs=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev ccache
      python3 python3-ezdxf python3-numpy python3-scipy librecad admesh libdime-dev
      libdxflib-dev)
need=()
# node and npm run the DWG judge; a machine that has them from elsewhere
# keeps its own (Debian's npm would not install beside them).
command -v node >/dev/null 2>&1 || pkgs+=(nodejs)
command -v npm >/dev/null 2>&1 || pkgs+=(npm)
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
# The DWG judge comes from the npm registry into scripts/judges/node_modules
# (never linked into anything: the tests run it under node as a black box).
judges() {
  local dir
  dir="$(cd "$(dirname "$0")" && pwd)/judges"
  [ -d "$dir/node_modules/@mlightcad/libredwg-web" ] && return 0
  command -v npm >/dev/null 2>&1 || return 0
  echo "deps: installing the DWG judge (npm, scripts/judges)"
  (cd "$dir" && npm install --no-audit --no-fund --loglevel=error >/dev/null) ||
    echo "deps: the DWG judge could not be installed; its tests skip (and fail under CI)" >&2
}
if [ ${#need[@]} -eq 0 ]; then judges; exit 0; fi
if ! command -v apt-get >/dev/null 2>&1; then
  echo "deps: missing packages: ${need[*]} (no apt-get here: install them by hand)" >&2
  exit 1
fi
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo=(sudo -n)
  else
    echo "deps: missing packages: ${need[*]}" >&2
    echo "deps: install them as root: apt-get install ${need[*]}" >&2
    exit 1
  fi
fi
echo "deps: installing ${need[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
judges
