#!/usr/bin/env bash
# Makes an application folder's sqlite.db from the sample-data.sql beside it, when the folder
# has no database yet:
#   scripts/sample-db.sh FOLDER
# A database that exists (even an empty file) is never touched. The new database is built under
# a temporary name and renamed into place only when the whole file ran, so an interrupted run
# leaves no half-filled database behind.
set -euo pipefail
folder=${1:?usage: scripts/sample-db.sh FOLDER}
db="$folder/sqlite.db"
sql="$folder/sample-data.sql"
[ -e "$db" ] && exit 0
[ -f "$sql" ] || exit 0
command -v sqlite3 >/dev/null || { echo "sample-db.sh: sqlite3 is not installed (scripts/install-deps.sh)" >&2; exit 1; }
tmp="$folder/.sqlite.db.$$"
trap 'rm -f "$tmp"' EXIT
rm -f "$tmp"
sqlite3 -bail "$tmp" <"$sql"
# A database another start created meanwhile is kept (-n): then the new file is dropped.
mv -n "$tmp" "$db"
[ -e "$tmp" ] || echo "sample-db.sh: made $db from $(basename "$sql")"
