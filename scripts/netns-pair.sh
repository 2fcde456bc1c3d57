#!/usr/bin/env bash
# Makes or removes a pair of network namespaces joined by a veth pair, for
# the tests of broadcast and multicast: what they send stays between the two
# namespaces and never reaches a real network. Needs root (CI runs as root).
#
#   scripts/netns-pair.sh up [ID]   make the pair; prints KEY=VALUE lines:
#                                   NS_A NS_B IF_A IF_B ADDR_A ADDR_B PREFIX BROADCAST
#   scripts/netns-pair.sh down ID   remove the pair made with ID
#
# Names carry ID (by default the shell's process id and a random number), so
# runs in parallel never clash. The addresses exist only inside the pair.
set -euo pipefail

prefix=pvt
addr_a=10.213.1.1
addr_b=10.213.1.2
plen=24
bcast=10.213.1.255

usage() {
  echo "usage: $0 up [ID] | down ID" >&2
  exit 2
}

check_id() {
  [[ "$1" =~ ^[A-Za-z0-9_-]{1,40}$ ]] || { echo "netns-pair: bad ID '$1'" >&2; exit 2; }
}

remove() {
  local ns
  for ns in "$prefix-$1-a" "$prefix-$1-b"; do
    if [[ -e "/run/netns/$ns" ]]; then
      ip netns del "$ns"
    fi
  done
}

cmd=${1:-}
case "$cmd" in
  up)
    id=${2:-"$$-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')"}
    check_id "$id"
    a="$prefix-$id-a"
    b="$prefix-$id-b"
    trap 'remove "$id"' ERR
    ip netns add "$a"
    ip netns add "$b"
    ip link add name pv0 netns "$a" type veth peer name pv1 netns "$b"
    ip -n "$a" addr add "$addr_a/$plen" broadcast "$bcast" dev pv0
    ip -n "$b" addr add "$addr_b/$plen" broadcast "$bcast" dev pv1
    for pair in "$a pv0" "$b pv1"; do
      set -- $pair
      ip -n "$1" link set lo up
      ip -n "$1" link set "$2" up
      ip -n "$1" route add default dev "$2"
    done
    trap - ERR
    printf 'NS_A=%s\nNS_B=%s\nIF_A=pv0\nIF_B=pv1\nADDR_A=%s\nADDR_B=%s\nPREFIX=%s\nBROADCAST=%s\n' \
      "$a" "$b" "$addr_a" "$addr_b" "$plen" "$bcast"
    ;;
  down)
    [[ $# -eq 2 ]] || usage
    check_id "$2"
    remove "$2"
    ;;
  *)
    usage
    ;;
esac
