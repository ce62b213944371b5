# Shared by run.sh and test.sh: install what is missing, then configure and build one flavour.
# Sourced, not run.

zorvik_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

zorvik_install_packages() {
  local wanted missing=()
  wanted=$(grep -v '^#' "$zorvik_root/tools/packages.txt" | grep -v '^$')
  for p in $wanted; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# zorvik_build DIR [cmake options...]
zorvik_build() {
  local dir="$1"; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$zorvik_root" -B "$dir" -G Ninja "$@"
  fi
  cmake --build "$dir" --parallel "${ZORVIK_JOBS:-$(nproc)}"
}
