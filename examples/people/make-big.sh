#!/bin/sh
# make-big.sh ROWS FILE
# Makes FILE, the people sample's database (its countries and cities from sample-data.sql) with
# ROWS persons instead of its twenty: names made of 50 first and 50 last names, spread over the
# ten cities, born between 1940 and 2005, every second one a member. The data of the
# result-grid benchmark with many persons.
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
sqlite3 "$file" < "$dir/sample-data.sql"
sqlite3 "$file" << SQL
BEGIN;
DELETE FROM person;
CREATE TEMP TABLE first_name (k INTEGER PRIMARY KEY, name TEXT);
CREATE TEMP TABLE last_name (k INTEGER PRIMARY KEY, name TEXT);
INSERT INTO first_name (name) VALUES
  ('Anna'), ('Bruno'), ('Camille'), ('Diego'), ('Elena'), ('Felix'), ('Giulia'), ('Hugo'), ('Ines'), ('Jonas'),
  ('Lucia'), ('Marc'), ('Nora'), ('Oscar'), ('Paola'), ('Quentin'), ('Rita'), ('Sofia'), ('Tomas'), ('Ulrike'),
  ('Victor'), ('Wanda'), ('Xavier'), ('Yvonne'), ('Zeno'), ('Alba'), ('Boris'), ('Clara'), ('Dario'), ('Edith'),
  ('Fabio'), ('Greta'), ('Henri'), ('Irene'), ('Jakob'), ('Karin'), ('Luca'), ('Mila'), ('Nils'), ('Olga'),
  ('Pablo'), ('Renate'), ('Silvio'), ('Tanja'), ('Urs'), ('Vera'), ('Walter'), ('Yara'), ('Zoe'), ('Emil');
INSERT INTO last_name (name) VALUES
  ('Bianchi'), ('Keller'), ('Durand'), ('Navarro'), ('Rossi'), ('Wagner'), ('Conti'), ('Martin'), ('Garcia'),
  ('Becker'), ('Romano'), ('Lefebvre'), ('Schmidt'), ('Ruiz'), ('Greco'), ('Moreau'), ('Hoffmann'), ('Marino'),
  ('Ortega'), ('Braun'), ('Weber'), ('Ricci'), ('Bernard'), ('Lopez'), ('Fischer'), ('Gallo'), ('Petit'),
  ('Sanchez'), ('Meyer'), ('Costa'), ('Dubois'), ('Moreno'), ('Schulz'), ('Fontana'), ('Laurent'), ('Romero'),
  ('Koch'), ('Rizzo'), ('Simon'), ('Alonso'), ('Richter'), ('Lombardi'), ('Michel'), ('Gomez'), ('Klein'),
  ('Moretti'), ('Leroy'), ('Diaz'), ('Wolf'), ('Barbieri');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
INSERT INTO person (id, record_count, name, born, phone, is_member, id_city)
  SELECT i, i,
         (SELECT name FROM first_name WHERE first_name.k = (i * 7) % 50 + 1) || ' ' ||
           (SELECT name FROM last_name WHERE last_name.k = (i * 13 + i / 50) % 50 + 1),
         printf('%04d-%02d-%02d 00:00:00.000', 1940 + (i * 37) % 66, (i * 5) % 12 + 1, (i * 11) % 28 + 1),
         printf('555-%07d', i), i % 2, (i * 3) % 10 + 1
  FROM n;
COMMIT;
SQL
