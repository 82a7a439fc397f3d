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
# Each Pi package carries the program of its tree. QUASTRON_PI_TREE_ARMEL and
# QUASTRON_PI_TREE_ARMHF name other trees, for example one static ARMv6 tree for both ports
# (-DQUASTRON_STATIC=ON, armel toolchain): the package's port is then given to that tree as
# QUASTRON_DEB_ARCH, and a static program needs no dependencies.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?output directory}
emulated=${2:?emulated build tree}
armroot=${3:?ARM build root}
jobs=${QUASTRON_JOBS:-$(nproc)}
mkdir -p "$out"
out=$(realpath "$out")

package() {  # tree arch [cmake arguments for a new tree]
  local tree arch=$2
  tree=$(realpath -m "$1")
  shift 2
  # An existing tree keeps its platform and toolchain.
  [ -f "$tree/CMakeCache.txt" ] && set --
  # The state directory is cached from the prefix a tree was first made with: made again.
  cmake -S "$top" -B "$tree" -DCMAKE_INSTALL_PREFIX=/usr -UQUASTRON_STATE_DIR -DQUASTRON_DEB_ARCH="$arch" "$@" >/dev/null
  cmake --build "$tree" -j "$jobs"
  (cd "$tree" && cpack -G DEB -B "$tree/packages" >/dev/null)
  cp "$tree/packages/quastron_"*"_$arch.deb" "$out/"
}

"$top/scripts/setup-cross.sh" "$armroot/sysroots"
for arch in armel armhf; do
  var=QUASTRON_PI_TREE_${arch^^}
  tree=${!var:-$armroot/pi-$arch}
  package "$tree" "$arch" -DQUASTRON_PLATFORM=pi -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/$arch.cmake" \
    -DQUASTRON_CROSS_SYSROOT="$armroot/sysroots/$arch"
done
package "$emulated" "$(dpkg --print-architecture)" -DQUASTRON_PLATFORM=emulated
ls -l "$out"/*.deb
