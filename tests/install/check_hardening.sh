#!/usr/bin/env bash
# check_hardening.sh FOLDER... - every ELF program and library under the folders (an unpacked release
# package) is hardened as the release build makes it: a stack guard (-fstack-protector-strong: it calls
# __stack_chk_fail), the C library's checked calls (_FORTIFY_SOURCE: __*_chk), full RELRO (a GNU_RELRO
# segment, bound at start: BIND_NOW) and, for a program, position-independent (type DYN, with an
# interpreter). Read with readelf alone (binutils), the checks Debian's hardening-check makes.
set -euo pipefail
checked=0
failed=0
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' \n')" = 7f454c46 ] || continue
  missing=""
  header=$(readelf -hW "$file")
  segments=$(readelf -lW "$file")
  dynamic=$(readelf -dW "$file")
  symbols=$(readelf -sW --dyn-syms "$file")
  grep -q '__stack_chk_fail' <<<"$symbols" || missing="$missing stack-protector"
  grep -Eq ' __[a-z0-9_]+_chk(@|$)' <<<"$symbols" || missing="$missing fortify"
  grep -q 'GNU_RELRO' <<<"$segments" || missing="$missing relro"
  grep -Eq 'BIND_NOW|FLAGS(_1)?.* NOW' <<<"$dynamic" || missing="$missing bind-now"
  if grep -q 'Requesting program interpreter' <<<"$segments"; then
    grep -Eq 'Type:[[:space:]]+DYN' <<<"$header" || missing="$missing pie"
  fi
  if [ -n "$missing" ]; then
    echo "check_hardening: $file lacks:$missing"
    failed=1
  fi
  checked=$((checked + 1))
done < <(find "$@" -type f -print0)
[ "$checked" -gt 0 ] || { echo "check_hardening: no program found under $*"; exit 1; }
echo "check_hardening: $checked programs and libraries checked"
exit $failed
