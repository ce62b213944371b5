#!/usr/bin/env bash
# Sets everything up and starts the game (release build). Arguments go to the game.
set -euo pipefail
source "$(dirname "$0")/tools/setup.sh"
zorvik_install_packages
zorvik_build "$zorvik_root/build/release" -DCMAKE_BUILD_TYPE=Release -DZORVIK_TESTS=OFF
exec "$zorvik_root/build/release/Zorvik" "$@"
