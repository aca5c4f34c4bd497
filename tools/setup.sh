#!/usr/bin/env bash
# Installs the Debian packages Lenmoss needs to build, run and test, and only
# those that are missing: on a machine that has everything this does nothing.
# Further packages to have may be named as arguments.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-multimedia-dev qt6-svg-dev qt6-5compat-dev libqt6opengl6-dev
  qt6-tools-dev qt6-l10n-tools
  # the progress window's charts
  qt6-charts-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  libhunspell-dev libsqlite3-dev libssl-dev libglu1-mesa-dev librubberband-dev libpulse-dev
  # data the program ships or builds
  hunspell-en-us hunspell-en-gb fonts-dejavu-core python3-fonttools
  # the interface has Chinese text (the window title, the zh_CN translation),
  # and Qt's own buttons in Chinese
  fonts-wqy-microhei qt6-translations-l10n
  libespeak-ng-dev wbritish wordnet-base
  # British and American spellings, and how common words are, for the check
  wbritish-small wbritish-large wamerican wamerican-small wamerican-large
  # aligning a transcript to its recording, and real read speech to test it on
  libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us pocketsphinx-testdata
  # a second synthesizer with voices of its own, for the aligner's tests
  festival festvox-kallpc16k festvox-us-slt-hts
  # running it and testing it headless
  xvfb xauth libgl1-mesa-dri pulseaudio pulseaudio-utils ffmpeg xdotool imagemagick poppler-utils
  # a window's properties (its class and icon, as docks read them)
  x11-utils
  # the windows as a screen reader walks them: a session bus, its
  # accessibility bus and an AT-SPI client
  dbus at-spi2-core python3-gi gir1.2-atspi-2.0
  # real speech for the tests of the pause finder
  espeak-ng
  # a system tray for the tests of the tray icon (Xvfb has none)
  trayer
  # a Wayland compositor and Qt's Wayland platform, for the tests of the
  # window under Wayland
  weston qt6-wayland
  # checking the desktop entry, the AppStream metadata and the package
  desktop-file-utils appstream dpkg-dev fakeroot man-db lintian
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
