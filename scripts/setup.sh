#!/usr/bin/env bash
# Installs the Debian 12 packages quillhub needs to build, run and test.
# Does nothing when they are all present. Pass --extras for the tools the
# benchmarks, fuzzers and the package check use as well (LibreOffice, clang's sanitizer
# runtime, lintian).
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config git
  # Qt 6 and friends
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev qt6-connectivity-dev
  qt6-speech-dev qt6-declarative-dev qt6-speech-speechd-plugin qt6-speech-flite-plugin
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n libgl-dev
  qcoro-qt6-dev nlohmann-json3-dev zlib1g-dev
  # typing into other windows: XTEST on X11, the virtual keyboard of wlroots compositors
  libx11-dev libxtst-dev libwayland-dev libwayland-bin libxkbcommon-dev
  # tests: readers of our documents, private buses, a real window, real voices
  poppler-utils unrtf dbus python3-dbus python3-gi
  # system fonts the PDF tests draw with where the bundled ones end (Georgian, Arabic, Devanagari)
  fonts-dejavu-core fonts-lohit-deva
  # the dyslexia-friendly font packed into App (assets/font/OpenDyslexic-Regular.otf is its file)
  fonts-opendyslexic
  xvfb xauth at-spi2-core dbus-x11 python3-pyatspi imagemagick
  xclip libx11-6 libxtst6
  # typing into other windows: a GTK text view as the target window, a headless sway
  gir1.2-gtk-3.0 sway
  speech-dispatcher speech-dispatcher-espeak-ng espeak-ng libspeechd-dev
  # spelling: the library and the dictionaries of the scan languages the tests check
  libhunspell-dev hunspell-en-us hunspell-de-de hunspell-fr hunspell-es hunspell-it
  # the installed program: launcher and AppStream checkers, the Debian package's tools
  desktop-file-utils appstream dpkg-dev file
  # benchmarks
  libbenchmark-dev
)
if [[ "${1:-}" == "--extras" ]]; then
  packages+=(libreoffice-writer-nogui clang libclang-rt-14-dev librsvg2-bin hyperfine lintian)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
