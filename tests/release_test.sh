#!/usr/bin/env bash
# The release of this tree, built by tools/release.sh into build/release,
# then once more from a copy of the tree in another directory, a while
# later, with another time zone and umask: both must hold the same files,
# byte for byte. The release must hold one file of each kind and a
# SHA256SUMS that checks; and each program in the release must be the one
# the presets' own build trees built and tested: where a tree is missing,
# the test ends as skipped (status 77), saying which. Last, what the
# documents say of it (tests/documents_test.sh).
set -euo pipefail
# Within a time limit, with everything it starts: two releases take about
# two minutes on 15 cores, so some fifteen on two; the limit leaves a margin for
# a busy machine of two cores.
if [[ -z ${QVD4REN_RELEASE_TEST_LIMITED-} ]]; then
  exec env QVD4REN_RELEASE_TEST_LIMITED=1 timeout -s KILL 3600 "$0" "$@"
fi
trap 'echo "$0: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
root=$(cd "$(dirname "$0")/.." && pwd)
release=$root/build/release
# In the build tree, where what a killed run left is removed by the next.
work=$root/build/release-test
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }

# Both builds of one commit, with its uncommitted changes too.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}
"$root/tools/release.sh" "$release" >/dev/null

copy=$work/another/place/for/qvd4ren
mkdir -p "$copy"
git -C "$root" ls-files -z --cached --others --exclude-standard |
  (cd "$root" && xargs -0 cp --parents -t "$copy")
(cd "$copy" && umask 077 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 \
  tools/release.sh "$work/again" >/dev/null)

files=$(cd "$release" && find . -maxdepth 1 -type f -printf '%f\n' | sort)
again=$(cd "$work/again" && find . -maxdepth 1 -type f -printf '%f\n' | sort)
[[ $files == "$again" ]] || fail "the second build made other files: $again"
for file in $files; do
  cmp "$release/$file" "$work/again/$file" || fail "$file differs"
done
echo "built twice, the same bytes:" $files

# artefact|its preset|the program in it|the program in the preset's tree
kinds=(
  'qvd4ren_*_amd64.deb|gcc|./usr/bin/qvd4ren|qvd4ren'
  'qvd4ren_*_arm64.deb|arm64|./usr/bin/qvd4ren|qvd4ren'
  'qvd4ren_*_armhf.deb|armhf|./usr/bin/qvd4ren|qvd4ren'
  'qvd4ren_*_i386.deb|i386|./usr/bin/qvd4ren|qvd4ren'
  'qvd4ren-*-win64.zip|windows|*/qvd4ren.exe|qvd4ren.exe'
  'qvd4ren-*-win32.zip|windows32|*/qvd4ren.exe|qvd4ren.exe'
  'qvd4ren-*-dos.zip|dos|QVD4REN.COM|QVD4REN.COM'
)
(cd "$release" && sha256sum --quiet -c SHA256SUMS)
[[ $(wc -l <"$release/SHA256SUMS") == "${#kinds[@]}" ]] ||
  fail "SHA256SUMS does not list ${#kinds[@]} files"
[[ $(wc -w <<<"$files") == $((${#kinds[@]} + 1)) ]] ||
  fail "not one file of each kind and SHA256SUMS: $files"
uncompared=()
for kind in "${kinds[@]}"; do
  IFS='|' read -r pattern preset inside built <<<"$kind"
  set -- "$release"/$pattern
  [[ $# == 1 && -f $1 ]] || fail "not one $pattern"
  artefact=$1
  tree=$root/build/$preset
  if [[ ! -f $tree/$built ]]; then
    echo "$(basename "$artefact"): no build tree $tree to compare with"
    uncompared+=("$preset")
    continue
  fi
  case $artefact in
  *.deb) dpkg-deb --fsys-tarfile "$artefact" | tar -xOf - "$inside" >"$work/released" ;;
  *.zip) unzip -p "$artefact" "$inside" >"$work/released" ;;
  esac
  # As CPack strips it, with the tree's own strip, where it does.
  strip=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$tree/CMakeCache.txt")
  if [[ $artefact == *-dos.zip ]]; then
    cp "$tree/$built" "$work/tested"
  else
    "$strip" -o "$work/tested" "$tree/$built"
  fi
  cmp -s "$work/released" "$work/tested" ||
    fail "$(basename "$artefact") holds another program than $tree/$built"
  echo "$(basename "$artefact"): $(stat -c %s "$artefact") bytes, its program the one tested in $tree"
done

# What the documents say of the release.
QVD4REN_SCRATCH=$work/documents "$root/tests/documents_test.sh" "$release"

# A program not compared with the one tested is a check not made: said as
# a skip, status 77, not as a pass.
if ((${#uncompared[@]} > 0)); then
  echo "skipped: no tested program to compare with for ${uncompared[*]}; build and test those presets first"
  exit 77
fi
