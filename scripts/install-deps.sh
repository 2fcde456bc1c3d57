#!/usr/bin/env bash
# Installs every Debian package the project needs, and only what is missing.
# Servers installed for the tests must not start system daemons, so service
# start is blocked for the length of the install.
#
#   scripts/install-deps.sh          packages to build, run and test
#   scripts/install-deps.sh fuzz     adds what the fuzz targets need
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
lists=("$here/packages.txt")
for group in "$@"; do lists+=("$here/packages-$group.txt"); done

wanted=()
for list in "${lists[@]}"; do
  while read -r pkg _; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    wanted+=("$pkg")
  done <"$list"
done

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"

echo "Installing: ${missing[*]}"
policy=/usr/sbin/policy-rc.d
had_policy=0
[[ -e "$policy" ]] && had_policy=1
if [[ $had_policy -eq 0 ]]; then
  printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
  $sudo chmod 755 "$policy"
fi
cleanup() { [[ $had_policy -eq 1 ]] || $sudo rm -f "$policy"; }
trap cleanup EXIT

# No package may ask a question: the front end is passed through sudo as
# well, and postfix (installed only for its smtp-sink) is preseeded to "No
# configuration", so it neither asks nor writes a mail system set-up.
export DEBIAN_FRONTEND=noninteractive
echo "postfix postfix/main_mailer_type select No configuration" |
  $sudo debconf-set-selections
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null
