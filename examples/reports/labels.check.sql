-- One label per customer (the listing writes the line break as \n).
SELECT name || '\n' || city || ', ' || country FROM customers ORDER BY id
