#!/usr/bin/env bash
# Runs the README's test command (scripts/test.sh) in a fresh root of another
# Debian release, to prove the build and the suite there:
#
#   scripts/test-on-debian.sh 13 [ctest arguments...]
#
# The root is bootstrapped (minbase) from this machine's own Debian mirror,
# the checkout's files (as git lists them, uncommitted changes included) are
# copied in, and the command runs there as root under chroot, in a mount
# namespace of its own, so that nothing stays mounted when it ends. The root
# is removed afterwards, whether the suite passed or not. Needs root (or
# sudo) and a network that reaches the mirror.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

release="${1:-}"
case "$release" in
  12) suite=bookworm ;;
  13) suite=trixie ;;
  14) suite=forky ;;
  *)
    echo "usage: $0 12|13|14 [ctest arguments...]" >&2
    exit 2
    ;;
esac
shift

if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=OSTREL_JOBS,http_proxy,https_proxy "$0" "$release" "$@"
fi

if ! command -v debootstrap >/dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
fi

# The machine's own sources, as "URI SUITE" lines: one-line sources.list
# entries and deb822 stanzas alike.
host_sources() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -E 's/\[[^]]*\]//' "$f" | awk '$1 == "deb" { print $2, $3 }'
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      function flush() { if (uris != "" && suites != "") { n = split(uris, u, " "); m = split(suites, s, " ");
                           for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) print u[i], s[j] }
                         uris = ""; suites = "" }
      /^[[:space:]]*$/ { flush(); next }
      tolower($1) == "uris:" { $1 = ""; uris = $0 }
      tolower($1) == "suites:" { $1 = ""; suites = $0 }
      END { flush() }' "$f"
  done
}

# shellcheck disable=SC1091
host_suite="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
sources="$(host_sources)"
mirror="$(awk -v s="$host_suite" '$2 == s { print $1; exit }' <<<"$sources")"
security="$(awk -v s="$host_suite-security" '$2 == s { print $1; exit }' <<<"$sources")"
if [ -z "$host_suite" ] || [ -z "$mirror" ]; then
  echo "No Debian mirror for \"${host_suite:-this release}\" in this machine's apt sources." >&2
  exit 1
fi

target="$(mktemp -d "$root/build-debian-$release.XXXXXX")"
# The root's own "/": the suite's other user must get through it.
chmod 755 "$target"
# The namespace's mounts are gone once it ends; the root is removed only
# when nothing is mounted below it, and never across a mount.
cleanup() {
  if findmnt -rn -o TARGET | grep -qF "$target"; then
    echo "Left $target in place: something is still mounted below it." >&2
    return
  fi
  rm -rf --one-file-system "$target"
}
trap cleanup EXIT

# The checkout as git knows it, work-tree files and untracked ones not ignored.
mkdir -p "$target/root/ostrel"
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
  tar --null -T - -cf -) >"$target/checkout.tar"

proxy_conf="$(apt-config dump Acquire::http::Proxy Acquire::https::Proxy 2>/dev/null || true)"

export OSTREL_TARGET="$target" OSTREL_SUITE="$suite" OSTREL_MIRROR="$mirror"
export OSTREL_SECURITY="$security" OSTREL_PROXY_CONF="$proxy_conf"
unshare -m --propagation private bash -euo pipefail -s "$@" <<'INSIDE'
t="$OSTREL_TARGET"
debootstrap --variant=minbase "$OSTREL_SUITE" "$t" "$OSTREL_MIRROR" >"$t.log" 2>&1 ||
  { tail -n 40 "$t.log" >&2; rm -f "$t.log"; exit 1; }
rm -f "$t.log"
{
  echo "deb $OSTREL_MIRROR $OSTREL_SUITE main"
  echo "deb $OSTREL_MIRROR $OSTREL_SUITE-updates main"
  [ -z "$OSTREL_SECURITY" ] || echo "deb $OSTREL_SECURITY $OSTREL_SUITE-security main"
} >"$t/etc/apt/sources.list"
[ -z "$OSTREL_PROXY_CONF" ] || echo "$OSTREL_PROXY_CONF" >"$t/etc/apt/apt.conf.d/90proxy"
cp -L /etc/resolv.conf "$t/etc/resolv.conf"
tar -C "$t/root/ostrel" -xf "$t/checkout.tar"
rm -f "$t/checkout.tar"
mount -t proc proc "$t/proc"
mount -t tmpfs -o mode=1777 tmpfs "$t/dev/shm"
echo "Debian $(cat "$t/etc/debian_version") root ready; running scripts/test.sh there." >&2
in_root() {
  chroot "$t" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    ${OSTREL_JOBS:+OSTREL_JOBS=$OSTREL_JOBS} ${http_proxy:+http_proxy=$http_proxy} \
    ${https_proxy:+https_proxy=$https_proxy} "$@"
}
# The downloaded packages go once installed: the build needs the room.
in_root bash -c 'bash /root/ostrel/scripts/install-deps.sh && apt-get clean'
in_root bash /root/ostrel/scripts/test.sh "$@"
INSIDE
