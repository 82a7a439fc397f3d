#!/usr/bin/env bash
# The one-file Pi program: statically linked, nothing beyond ARMv6 in its code, and its
# start-up on the Pi Zero's core (qemu-arm -cpu arm1176, no -L: without a sysroot a program
# that needs the dynamic loader cannot start at all). There is no console here and no
# /dev/mem in the program's view, so it must end with status 1 and its line for a Pi without
# its GPIO block: the game's absent-board message, or the one MESSAGE names (the self-test's
# first FAIL line, say).
#   tests/arm/check-static.sh PROGRAM [MESSAGE]
set -euo pipefail
prog=${1:?usage: check-static.sh PROGRAM [MESSAGE]}
message=${2:-Could Not Initialise Vectrex Connection}
fail() { echo "check-static: $prog: $*" >&2; exit 1; }

file_line=$(file -b "$prog")
echo "file: $file_line"
case "$file_line" in
  *"statically linked"*) ;;
  *) fail "not statically linked" ;;
esac
arm-linux-gnueabi-readelf -l "$prog" | grep -q INTERP && fail "asks for a dynamic loader (PT_INTERP)"

attrs=$(arm-linux-gnueabi-readelf -A "$prog")
echo "$attrs" | grep -E 'Tag_CPU_arch:|Tag_THUMB_ISA_use:|Tag_FP_arch:'
echo "$attrs" | grep -qx '  Tag_CPU_arch: v6' || fail "built for another architecture than ARMv6"
echo "$attrs" | grep -q 'Tag_THUMB_ISA_use: Thumb-2' && fail "carries Thumb-2 code"

# ARMv7 instructions an ARM1176 does not decode: the 16-bit immediate moves and the barrier
# instructions (ARMv6 has its barriers as CP15 operations). Thumb code is marked by $t
# mapping symbols; the attribute above says it is Thumb-1 at most, and the code has none.
disasm=$(arm-linux-gnueabi-objdump -d --no-show-raw-insn "$prog")
beyond=$(grep -E $'\t(movw|movt|dmb|dsb|isb|sdiv|udiv|ubfx|sbfx|bfi|bfc|rbit|mls)(\t|$| )' <<<"$disasm" || true)
[ -z "$beyond" ] || {
  printf '%s\n' "$beyond" | head -n 5 >&2
  fail "$(printf '%s\n' "$beyond" | wc -l) instructions beyond ARMv6"
}
thumb=$(arm-linux-gnueabi-readelf -s "$prog" | awk '$8 ~ /^\$t/' | wc -l)
echo "instructions beyond ARMv6: 0; Thumb code regions: $thumb"

# Start-up as the board-less Pi sees it: root, but no /dev/mem (an empty /dev in a mount
# namespace of its own). Never run it with the host's /dev/mem: the library would map the
# host's physical memory at the Pi's peripheral address.
out=$(unshare -m --propagation private sh -c 'mount -t tmpfs none /dev && exec qemu-arm -cpu arm1176 "$0"' "$prog" 2>&1) && status=0 || status=$?
printf '%s\n' "$out" | sed 's/^/  | /'
[ "$status" -eq 1 ] || fail "start-up ended with status $status, not 1"
printf '%s\n' "$out" | grep -qxF "$message" || fail "no line '$message'"
printf '%s\n' "$out" | grep -q '/dev/mem' || fail "did not look for /dev/mem"
echo "size: $(stat -c %s "$prog") bytes; starts on arm1176 without a sysroot, status 1 with no board"
