#!/bin/sh
# Installs the Debian packages of the given lists (scripts/packages.txt when
# none is given) that are missing.
# As root it installs them; otherwise it prints the apt-get line and fails.
# While another package installation holds apt's or dpkg's lock (fresh
# machines often run one at boot), it waits for it, for up to
# QM_LOCK_WAIT seconds (300).
set -eu

here=$(dirname "$0")
[ $# -gt 0 ] || set -- "$here/packages.txt"
missing=""
for pkg in $(cat "$@" | grep -v '^#'); do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    case "$status" in
        *" installed") ;;
        *) missing="$missing $pkg" ;;
    esac
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages. Install them with:" >&2
    echo "  sudo apt-get install -y$missing" >&2
    exit 1
fi

lock_wait=${QM_LOCK_WAIT:-300}
deadline=$(( $(date +%s) + lock_wait ))
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# apt_get <what it does> <arguments...>: runs apt-get, and runs it again while
# it fails on a lock that another process holds, until the deadline. apt-get
# waits for dpkg's locks by itself (DPkg::Lock::Timeout), but not for the
# package lists' lock of "update" nor for the download folder's.
apt_get() {
    what=$1; shift
    while :; do
        left=$(( deadline - $(date +%s) ))
        [ "$left" -gt 0 ] || left=0
        if { apt-get -o DPkg::Lock::Timeout="$left" "$@" 2>&1; echo $? > "$log.status"; } \
                | tee "$log"; [ "$(cat "$log.status")" -eq 0 ]; then
            rm -f "$log.status"
            return 0
        fi
        rm -f "$log.status"
        if ! grep -q "Could not get lock" "$log"; then
            return 1
        fi
        if [ "$(date +%s)" -ge "$deadline" ]; then
            echo "Another package installation still holds the lock after ${lock_wait} s; giving up on $what." >&2
            return 1
        fi
        holder=$(sed -n 's/.*It is held by process \([0-9]* ([^)]*)\).*/\1/p' "$log" | head -1)
        echo "Waiting for another package installation to release its lock${holder:+ (held by process $holder)} before $what..." >&2
        sleep 5
    done
}

echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
apt_get "updating the package lists" update
apt_get "installing the packages" install -y --no-install-recommends $missing
