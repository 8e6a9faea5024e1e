-- The customers; each lists its orders (print-on-parent.datasets) on its own band.
SELECT id, name FROM customers ORDER BY id
