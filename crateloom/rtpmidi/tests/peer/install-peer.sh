#!/usr/bin/env bash
# Installs the Node test peer (npm "rtpmidi") into the build folder, once; the tests never
# download anything while they run.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../../../.." && pwd)
version=1.0.0
dir="$repo/build/deps/rtpmidi-peer"
if [ -f "$dir/.version" ] && [ "$(cat "$dir/.version")" = "$version" ]; then
  exit 0
fi
command -v npm >/dev/null 2>&1 || { echo "install-peer: npm missing; the Node peer test will skip"; exit 0; }
echo "install-deps: installing the RTP-MIDI test peer (npm rtpmidi@$version)"
mkdir -p "$dir"
if ! npm install --silent --no-audit --no-fund --ignore-scripts --no-optional --prefix "$dir" \
    "rtpmidi@$version" >/dev/null; then
  echo "install-peer: npm install failed; the Node peer test will skip"
  exit 0
fi
echo "$version" > "$dir/.version"
