#!/usr/bin/env bash
# Installs, from Debian's archive, whatever the build, the tests and the
# program need and is not yet on this machine.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  tcl8.6-dev tk8.6-dev tk8.6 tkdnd libx11-dev libcurl4-openssl-dev nlohmann-json3-dev libicu-dev libpcre2-dev libexif-dev
  libopencc-dev libopencc-data
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils openssl python3 ca-certificates desktop-file-utils rename
  dosfstools fusefat
  locales libc-l10n
  fonts-wqy-microhei fonts-noto-color-emoji fonts-symbola
  clang libclang-rt-14-dev
  unicode-data rime-data-terra-pinyin opencc
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
