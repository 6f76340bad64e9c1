#!/usr/bin/env bash
# Installs the Debian 12 packages Tarvix needs to build, run and test; only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache git
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libqt6sql6-sqlite
  qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-httpserver-dev qt6-websockets-dev
  libgl-dev libegl-dev libgl1-mesa-dri qt6-qpa-plugins
  libmpv-dev mpv ffmpeg
  libssl-dev uuid-dev libuchardet-dev zlib1g-dev
  qtkeychain-qt6-dev libsecret-1-0 gnome-keyring
  fonts-material-design-icons-iconfont fonts-noto-cjk fonts-noto-color-emoji
  xvfb xauth x11-utils x11-xserver-utils imagemagick xdotool time
  rclone
  dbus-x11 dbus-daemon dbus-bin xdg-utils
  desktop-file-utils dpkg-dev fakeroot lintian appstream systemd man-db
  clang libclang-rt-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
