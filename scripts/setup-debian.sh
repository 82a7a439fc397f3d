#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and plays with.
# Runs as root, or through sudo; installs only what is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev zlib1g-dev
  libsdl2-dev
  libasound2-dev  # the window keeps ALSA's own error lines quiet without a sound card
  libbcm2835-dev
  xvfb xauth tmux
  tesseract-ocr  # the SDK's tests read the examples' stroke text back from the tube
  lintian  # checks the Debian packages (scripts/package-debian.sh)
  sox  # the recorder's tests measure its WAV files
  libavcodec-dev  # the recorder's --video encodes the tube's pictures and the console's sound
  libavformat-dev  # the recorder's --video writes them into one video file
  libswscale-dev  # the recorder's --video turns the tube's grey pictures into the encoder's colour planes
  ffmpeg  # ffprobe: the recorder's tests check the video's length, frame rate and audio stream
  xdotool  # the window's tests type keys into the game's window on a virtual X server
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
