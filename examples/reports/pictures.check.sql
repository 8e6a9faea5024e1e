-- Each product's name and price beside its picture.
WITH t(pid, k, txt) AS (
  SELECT id, 0, name FROM products UNION ALL SELECT id, 1, printf('Price: %.2f', price) FROM products)
SELECT txt FROM t ORDER BY pid, k
