#!/usr/bin/env bash
# Runs the tests of a build tree again as an ordinary user. Root is exempt
# from file modes and from a terminal's exclusive-use mark, a factory PC's
# user is not: faults that only users meet show here.
#   scripts/test-as-user.sh BUILD_DIR [ctest arguments...]
# As root: creates the system user locator-ci when missing, lets it through
# the folders above the build tree, lends it the tree for the run (ctest
# writes there) and gives it back to its owner afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/common.sh
build=$(realpath "${1:?usage: test-as-user.sh BUILD_DIR [ctest arguments...]}")
shift
user=locator-ci
[ "$(id -u)" -eq 0 ] || die "run it as root: it switches to the user $user"
[ -d "$build" ] || die "no build tree $build"

id -u "$user" >/dev/null 2>&1 \
  || useradd --system --user-group --home-dir /nonexistent --shell /usr/sbin/nologin "$user"

# The test programs run the tool and read test data by absolute path.
dir=$build
while [ "$dir" != / ]; do
  if ! runuser -u "$user" -- test -x "$dir"; then
    chmod o+x "$dir"
    echo "test-as-user: let $user through $dir"
  fi
  dir=$(dirname "$dir")
done

# Serial-port lock files that root's killed runs left: in the sticky lock
# folder the user can neither take them over nor remove them.
for lock in /run/lock/LCK..* /var/lock/LCK..*; do
  [ -f "$lock" ] || continue
  pid=$(head -n 1 "$lock" | tr -d ' ')
  if [ "$(stat -c %u "$lock")" = 0 ] && ! kill -0 "$pid" 2>/dev/null; then
    rm -f "$lock"
  fi
done

owner=$(stat -c %u:%g "$build")
home=$(mktemp -d)
chown -R "$user:" "$build" "$home"
restore() { chown -R "$owner" "$build"; rm -rf "$home"; }
trap restore EXIT
runuser -u "$user" -- env -u XDG_RUNTIME_DIR HOME="$home" TMPDIR=/tmp \
  ctest --test-dir "$build" --output-on-failure "$@"
