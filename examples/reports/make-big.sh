#!/bin/sh
# make-big.sh ROWS FILE
# Makes FILE, the example database of reports.sql with ROWS order lines instead of its own
# (ten lines per order, the orders spread over the eight customers and the twelve months):
# the data of the engine benchmark and of the large-report checks.
set -eu
if [ $# -ne 2 ]; then
  echo "usage: make-big.sh ROWS FILE" >&2
  exit 2
fi
rows=$1
file=$2
case "$rows" in
  '' | *[!0-9]*) echo "make-big.sh: ROWS must be a positive number: $rows" >&2; exit 2 ;;
esac
if [ "$rows" -lt 1 ]; then
  echo "make-big.sh: ROWS must be a positive number: $rows" >&2
  exit 2
fi
command -v sqlite3 > /dev/null || { echo "make-big.sh: sqlite3 is not installed" >&2; exit 2; }
dir=$(dirname "$0")
rm -f "$file"
sqlite3 "$file" < "$dir/reports.sql"
sqlite3 "$file" << SQL
BEGIN;
DELETE FROM lines;
DELETE FROM orders;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ($rows + 9) / 10)
INSERT INTO orders SELECT i, (i * 5) % 8 + 1, printf('2024-%02d-%02d', i % 12 + 1, 3 + (i % 2) * 14) FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
INSERT INTO lines
  SELECT i, (i - 1) / 10 + 1, (i * 5) % 6 + 1, i % 9 + 1, (SELECT price FROM products WHERE id = (i * 5) % 6 + 1)
  FROM n;
COMMIT;
SQL
