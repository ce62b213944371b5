#!/usr/bin/env bash
# Builds the two Debian packages from the release build and checks them:
#   tools/build_packages.sh [OUTDIR]      (default: build/packages)
# zorvik (the game, the launcher, their data) and zorvik-server (the servers and their systemd units)
# are made by CPack from build/release (configured with tests off). Then, without installing anything on
# this machine: each package's `dpkg --contents` lists exactly what the install rule puts for it; lintian
# reports neither error nor warning; every program of both packages is hardened (check_hardening.sh);
# the server package, unpacked with `dpkg -x` into a temporary folder, starts its servers from there on
# loopback and stops them with SIGTERM.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
zorvik_install_packages
# lintian checks the packages only; neither the build nor the tests need it.
if ! command -v lintian >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends lintian
fi

build="$zorvik_root/build/release"
out=$(mkdir -p "${1:-$zorvik_root/build/packages}" && cd "${1:-$zorvik_root/build/packages}" && pwd)
zorvik_build "$build" -DCMAKE_BUILD_TYPE=Release -DZORVIK_TESTS=OFF
rm -f "$out"/*.deb
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log") || { cat "$out/cpack.log"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zorvik-packages.XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
for pair in game:zorvik server:zorvik-server; do
  component=${pair%%:*}
  package=${pair#*:}
  deb=$(ls "$out/${package}_"*.deb)
  # What the install rule puts, installed for /usr into a folder of the check's own.
  DESTDIR="$work/$component" cmake --install "$build" --component "$component" --prefix /usr >/dev/null
  (cd "$work/$component" && find . ! -type d | sort) >"$work/$component.installed"
  dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort >"$work/$component.packaged"
  if ! diff -u "$work/$component.installed" "$work/$component.packaged"; then
    echo "build_packages: $package does not hold what the install rule puts"
    status=1
  fi
  echo "build_packages: $(basename "$deb"): $(wc -l <"$work/$component.packaged") files; depends: $(dpkg-deb -f "$deb" Depends)"
done

# lintian: no error and no warning (its notes, shown with -I, are printed but do not fail).
lintian --fail-on error,warning --tag-display-limit 0 "$out"/*.deb ||
  { echo "build_packages: lintian found errors or warnings"; status=1; }

# Both packages unpacked: every program hardened; the servers started from there.
dpkg -x "$(ls "$out"/zorvik_*.deb)" "$work/unpacked-game"
dpkg -x "$(ls "$out"/zorvik-server_*.deb)" "$work/unpacked"
"$zorvik_root/tests/install/check_hardening.sh" "$work/unpacked-game/usr" "$work/unpacked/usr" || status=1
"$zorvik_root/tests/install/check_servers.sh" "$work/unpacked/usr/bin" || status=1

[ "$status" -eq 0 ] && echo "build_packages: the packages are in $out"
exit $status
