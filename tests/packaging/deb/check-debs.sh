#!/usr/bin/env bash
# Checks the three Debian packages in DIR: their names and ports, their contents (listed),
# lintian, the amd64 package installed into a scratch root where quastron-play --help runs
# from a chroot, and the Pi package's maintainer scripts through a whole life in another
# scratch root: install, calibration, upgrade, removal, purge. With QUASTRON_PI_STATIC set,
# the Pi packages must carry the static ARMv6 programs and depend on no runtime library.
#   tests/packaging/deb/check-debs.sh DIR
set -euo pipefail
dir=$(cd "${1:?directory of the packages}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
version=$(dpkg-deb -f "$(ls "$dir"/quastron_*_amd64.deb | head -1)" Version)

for arch in armel armhf amd64; do
  deb=$dir/quastron_${version}_$arch.deb
  [ -f "$deb" ] || fail "no $deb"
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "$deb: not for $arch"
  echo "== dpkg-deb -c $(basename "$deb")"
  dpkg-deb -c "$deb" | tee "$work/$arch.list"
  paths=$(awk '{print $6}' "$work/$arch.list")
  has() { grep -qx "$1" <<<"$paths" || fail "$arch: $1 missing"; }
  hasnt() { ! grep -qx "$1" <<<"$paths" || fail "$arch: $1 must not be in the package"; }
  has ./usr/share/doc/quastron/copyright
  has ./usr/share/doc/quastron/changelog.gz
  if [ "$arch" = amd64 ]; then
    has ./usr/bin/quastron-play
    hasnt ./usr/bin/quastron
    ! grep -q systemd <<<"$paths" || fail "amd64: a unit on a PC"
  else
    has ./usr/bin/quastron
    has ./usr/bin/quastron-selftest
    has ./usr/lib/systemd/system/quastron.service
    has ./var/lib/quastron/settings/
    has ./usr/share/quastron/settings/default
    hasnt ./var/lib/quastron/settings/default
    hasnt ./usr/bin/quastron-play
    dpkg-deb -x "$deb" "$work/$arch"
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    for program in quastron quastron-selftest; do
      bin=$work/$arch/usr/bin/$program
      machine=$(readelf -h "$bin" | sed -n 's/ *Machine: *//p')
      [ "$machine" = ARM ] || fail "$arch: $program is built for $machine"
      if readelf -l "$bin" | grep -q INTERP; then
        [ -z "${QUASTRON_PI_STATIC:-}" ] || fail "$arch: $program is dynamically linked, the static ARMv6 one was asked for"
        grep -q libc6 <<<"$depends" || fail "$arch: $program is dynamically linked and the package does not depend on the C library"
        # armhf passes floating-point arguments in VFP registers, armel does not.
        if readelf -A "$bin" | grep -q "Tag_ABI_VFP_args: VFP registers"; then abi=armhf; else abi=armel; fi
        [ "$abi" = "$arch" ] || fail "$arch: $program is $abi"
      else
        # The static ARMv6 program serves both ports: it needs no C runtime of either, and
        # what the SDK's libraries link is theirs to ask for (Suggests), not the program's.
        readelf -A "$bin" | grep -qx '  Tag_CPU_arch: v6' || fail "$arch: the static $program is not built for ARMv6"
        ! grep -qE 'libc6|libgcc|libstdc\+\+|libbcm2835' <<<"$depends" \
          || fail "$arch: the static programs' package depends on a runtime library: $depends"
      fi
    done
    unit=$work/$arch/usr/lib/systemd/system/quastron.service
    grep -qx "ExecStart=/usr/bin/quastron" "$unit" || fail "$arch: the unit does not start /usr/bin/quastron"
    grep -qx "WorkingDirectory=/var/lib/quastron" "$unit" || fail "$arch: the unit's working directory"
  fi
done

echo "== lintian"
lintian --allow-root --fail-on error,warning "$dir"/quastron_"${version}"_{armel,armhf,amd64}.deb
echo "lintian: no errors or warnings (informational tags and overrides: lintian -i --show-overrides)"

echo "== amd64 in a scratch root: quastron-play --help from a chroot"
root=$work/root-amd64
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends -i "$dir/quastron_${version}_amd64.deb" >/dev/null
dpkg --root="$root" -L quastron | grep -qx /usr/bin/quastron-play || fail "dpkg does not list quastron-play"
# The chroot gets the libraries the package depends on, as installing them would.
for lib in $(ldd "$root/usr/bin/quastron-play" | grep -o '/[^ ]*'); do
  mkdir -p "$root$(dirname "$lib")"
  cp -L "$lib" "$root$lib"
done
chroot "$root" /usr/bin/quastron-play --help > "$work/help.txt"
grep -q "^Usage: /usr/bin/quastron-play" "$work/help.txt" || fail "quastron-play --help in the chroot: $(head -2 "$work/help.txt")"
head -3 "$work/help.txt"

echo "== armel in a scratch root: install, calibrate, upgrade, remove, purge"
root=$work/root-armel
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/usr/bin" "$root/usr/lib" "$root/usr/lib64" \
  "$root/run/systemd/system" "$root/tmp"
# A merged /usr, as on Debian 12: #!/bin/sh finds the shell.
for d in bin lib lib64; do ln -s "usr/$d" "$root/$d"; done
mkdir -p "$root/dev"
mknod -m 666 "$root/dev/null" c 1 3 2>/dev/null || : > "$root/dev/null"  # a file will do to write into
touch "$root/var/lib/dpkg/status"
# The maintainer scripts run in the root: a shell and the few programs they use, with
# stand-ins for init-system-helpers that log what they were asked.
for prog in sh mkdir cp rm; do
  path=$(command -v "$prog")
  mkdir -p "$root$(dirname "$path")"
  cp -L "$path" "$root$path"
  for lib in $(ldd "$path" | grep -o '/[^ ]*'); do
    mkdir -p "$root$(dirname "$lib")"
    cp -L "$lib" "$root$lib"
  done
done
for helper in deb-systemd-helper deb-systemd-invoke systemctl; do
  printf '#!/bin/sh\necho "%s $*" >> /tmp/systemd.log\n' "$helper" > "$root/usr/bin/$helper"
  chmod +x "$root/usr/bin/$helper"
done
# deb-systemd-helper was-enabled: a new installation is enabled (its default answer).
install_pi() { dpkg --root="$root" --force-depends --force-architecture -i "$dir/quastron_${version}_armel.deb" >/dev/null; }
settings=$root/var/lib/quastron/settings/default
install_pi
[ "$(stat -c %s "$settings")" = 1024 ] && cmp -s "$settings" "$work/armel/usr/share/quastron/settings/default" \
  || fail "install: the shipped settings were not put in place"
grep -q "deb-systemd-helper enable quastron.service" "$root/tmp/systemd.log" || fail "install: the unit was not enabled"
grep -q "deb-systemd-invoke start quastron.service" "$root/tmp/systemd.log" || fail "install: the unit was not started"
printf 'calibrated' > "$settings"
: > "$root/tmp/systemd.log"
install_pi
[ "$(cat "$settings")" = calibrated ] || fail "upgrade: the console's calibration was replaced"
grep -q "deb-systemd-invoke restart quastron.service" "$root/tmp/systemd.log" || fail "upgrade: the unit was not restarted"
: > "$root/tmp/systemd.log"
dpkg --root="$root" -r quastron >/dev/null
grep -q "deb-systemd-invoke stop quastron.service" "$root/tmp/systemd.log" || fail "remove: the unit was not stopped"
[ "$(cat "$settings")" = calibrated ] || fail "remove: the console's calibration went with the package"
[ ! -e "$root/usr/bin/quastron" ] || fail "remove: the game is still there"
dpkg --root="$root" -P quastron >/dev/null
[ ! -e "$root/var/lib/quastron" ] || fail "purge: the settings are still there"
grep -q "deb-systemd-helper purge quastron.service" "$root/tmp/systemd.log" || fail "purge: systemd's state kept"
echo "install enables and starts the unit and puts the shipped settings in place; an upgrade restarts it and keeps the calibration; removal stops it and keeps the calibration; purge removes it"
echo "all package checks passed"
