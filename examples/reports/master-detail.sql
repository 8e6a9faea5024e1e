-- The masters: every customer (the orders and lines come from master-detail.datasets).
SELECT id, name, city FROM customers ORDER BY id
