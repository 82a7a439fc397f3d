#!/usr/bin/env bash
# Installs what cross-building for the Raspberry Pi needs on a Debian 12 build machine:
# the ARM cross compilers, qemu-arm to run the target's test programs, and the target's
# libraries from Debian's armel and armhf packages.
#   scripts/setup-cross.sh SYSROOT-DIR
# libbcm2835-dev cannot be co-installed for several architectures (its documentation
# differs between builds), so its armel and armhf packages are unpacked under
# SYSROOT-DIR/armel and SYSROOT-DIR/armhf instead of being installed.
set -euo pipefail
sysroots=${1:?usage: setup-cross.sh SYSROOT-DIR}
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
apt_get() { $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -q "$@"; }

need_update=0
for arch in armel armhf; do
  if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    $SUDO dpkg --add-architecture "$arch"
    need_update=1
  fi
done
packages=(g++-arm-linux-gnueabi g++-arm-linux-gnueabihf qemu-user file
          libgtest-dev:armel libgmock-dev:armel libgtest-dev:armhf libgmock-dev:armhf)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
  apt_get update
  [ ${#missing[@]} -eq 0 ] || apt_get install -y --no-install-recommends "${missing[@]}"
fi

# A target package unpacked under SYSROOT-DIR/ARCH, unless HEADER is there already.
unpack() {  # package arch header
  local root="$sysroots/$2"
  [ ! -f "$root/usr/include/$3" ] || return 0
  mkdir -p "$root" "$sysroots/debs"
  (cd "$sysroots/debs" && apt-get download "$1:$2" >/dev/null 2>&1)
  dpkg-deb -x "$(ls "$sysroots"/debs/"$1"_*_"$2".deb | head -n 1)" "$root"
}

for arch in armel armhf; do
  unpack libbcm2835-dev "$arch" bcm2835.h
done

# zlib for the emulated console's snapshots, built for armel: its -dev package asks for the
# target's libc as a package, which the cross compiler carries itself, so it is unpacked
# into the sysroot as well (the build links its static library).
unpack zlib1g-dev armel zlib.h
