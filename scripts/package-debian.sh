#!/usr/bin/env bash
# The three Debian packages, from build trees of their own platform:
#   quastron_<version>_armel.deb and _armhf.deb from pi-platform trees (the game, the self-test,
#   the unit, the settings directory, the SDK), quastron_<version>_amd64.deb from an
#   emulated-platform tree (the launcher and the SDK).
#   scripts/package-debian.sh OUT-DIR EMULATED-TREE ARM-ROOT
# EMULATED-TREE is a build of the emulated platform for this machine (made here if missing);
# ARM-ROOT holds the cross trees pi-armel and pi-armhf and the sysroots, as scripts/test-arm.sh
# leaves them (made here if missing). Each tree is configured again with the prefix /usr; that
# rebuilds nothing but the files that name the prefix.
#
# Each Pi package carries the programs of its tree. QUASTRON_PI_PROGRAMS names another build
# tree, a static ARMv6 one (-DQUASTRON_STATIC=ON, armel toolchain) whose game and self-test run
# on both ports: both Pi packages then carry those two programs instead (and no dependency on
# the C runtimes), with everything else (the SDK's libraries for the port) from their own tree.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?output directory}
emulated=${2:?emulated build tree}
armroot=${3:?ARM build root}
jobs=${QUASTRON_JOBS:-$(nproc)}
mkdir -p "$out"
out=$(realpath "$out")

package() {  # tree arch [cmake arguments] [-- cmake arguments for a new tree only]
  local tree arch=$2 args=()
  tree=$(realpath -m "$1")
  shift 2
  while [ $# -gt 0 ] && [ "$1" != -- ]; do args+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  # An existing tree keeps its platform and toolchain.
  [ -f "$tree/CMakeCache.txt" ] || args+=("$@")
  # The state directory is cached from the prefix a tree was first made with: made again.
  cmake -S "$top" -B "$tree" -DCMAKE_INSTALL_PREFIX=/usr -UQUASTRON_STATE_DIR -DQUASTRON_DEB_ARCH="$arch" "${args[@]}" >/dev/null
  cmake --build "$tree" -j "$jobs"
  (cd "$tree" && cpack -G DEB -B "$tree/packages" >/dev/null)
  cp "$tree/packages/quastron_"*"_$arch.deb" "$out/"
}

"$top/scripts/setup-cross.sh" "$armroot/sysroots"
programs=""
[ -n "${QUASTRON_PI_PROGRAMS:-}" ] && programs=$(realpath "$QUASTRON_PI_PROGRAMS")
for arch in armel armhf; do
  var=QUASTRON_PI_TREE_${arch^^}
  tree=${!var:-$armroot/pi-$arch}
  triplet=arm-linux-gnueabi
  [ "$arch" = armhf ] && triplet=arm-linux-gnueabihf
  # The SDK's libraries and pkg-config files in the port's multiarch directory.
  package "$tree" "$arch" -DCMAKE_INSTALL_LIBDIR="lib/$triplet" \
    -DQUASTRON_DEB_PROGRAMS_TREE="$programs" -- \
    -DQUASTRON_PLATFORM=pi -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/$arch.cmake" \
    -DQUASTRON_CROSS_SYSROOT="$armroot/sysroots/$arch"
done
package "$emulated" "$(dpkg --print-architecture)" -DQUASTRON_PLATFORM=emulated
ls -l "$out"/*.deb
