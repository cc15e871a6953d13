#!/usr/bin/env bash
# Installs, from Debian's packages, what the build, the tests and their
# outside judges need and the machine does not have yet.  Run by both of
# the README's commands and by CI.  Without root (or sudo without a
# password) it names the missing packages and stops.
set -euo pipefail
pkgs=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev ccache
      python3 python3-ezdxf python3-scipy librecad)
need=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
[ ${#need[@]} -eq 0 ] && exit 0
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
