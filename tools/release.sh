#!/usr/bin/env bash
# Builds every artefact of a release from this tree into one directory,
# beside a SHA256SUMS of them:
#
#   qvd4ren_VERSION_amd64.deb, _arm64.deb, _armhf.deb, _i386.deb   Linux
#   qvd4ren-VERSION-win64.zip, -win32.zip                          Windows
#   qvd4ren-VERSION-dos.zip                                        DOS
#
# Each comes from its preset's build, the tests left out, in DIR/trees.
# One commit gives the same bytes wherever and whenever it is built: every
# time stamp is the commit's (SOURCE_DATE_EPOCH), the builds' own paths are
# mapped away (-ffile-prefix-map), the Windows programs carry no link time,
# and the time zone, locale and umask are fixed here.
#
#   tools/release.sh [DIR]      DIR defaults to build/release
set -euo pipefail

cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/release}")
jobs=$(nproc 2>/dev/null || echo 2)
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export TZ=UTC LC_ALL=C
umask 022

# preset:CPack generator, one line for each artefact.
artefacts=(
  gcc:DEB
  arm64:DEB
  armhf:DEB
  i386:DEB
  windows:ZIP
  windows32:ZIP
  dos:ZIP
)

rm -rf "$out"
mkdir -p "$out/trees"
for artefact in "${artefacts[@]}"; do
  preset=${artefact%%:*}
  tree=$out/trees/$preset
  echo "== release: $preset"
  log=$out/trees/$preset.log
  {
    cmake --preset "$preset" -B "$tree" -DQVD4REN_TESTS=OFF &&
      cmake --build "$tree" -j "$jobs" &&
      (cd "$tree" && cpack -G "${artefact#*:}" -B "$tree/package")
  } >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
  find "$tree/package" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.zip' \) \
    -exec mv -t "$out" {} +
done
(cd "$out" && find . -maxdepth 1 -type f \( -name '*.deb' -o -name '*.zip' \) \
  -printf '%f\n' | sort | xargs sha256sum >SHA256SUMS)
echo "== release: $out"
(cd "$out" && cat SHA256SUMS)
