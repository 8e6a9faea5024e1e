-- The cells of the cross table in the order they are printed: the first page holds the
-- months January to July, the second (the width runs out) August to December and the total;
-- each page has the heading row and one row per product.
WITH RECURSIVE m(m) AS (SELECT 1 UNION ALL SELECT m + 1 FROM m WHERE m < 12),
q AS (
  SELECT p.id AS pid, m.m, (SELECT COALESCE(SUM(l.qty), 0) FROM lines l JOIN orders o ON o.id = l.order_id
                            WHERE l.product_id = p.id AND CAST(substr(o.order_date, 6, 2) AS INTEGER) = m.m) AS qty
  FROM products p, m),
t(page, row, col, txt) AS (
  SELECT 1, 0, 0, 'Product' UNION ALL SELECT 2, 0, 0, 'Product'
  UNION ALL SELECT CASE WHEN m <= 7 THEN 1 ELSE 2 END, 0, m, substr('JanFebMarAprMayJunJulAugSepOctNovDec', m * 3 - 2, 3) FROM m
  UNION ALL SELECT 2, 0, 13, 'Total'
  UNION ALL SELECT 1, id, 0, name FROM products UNION ALL SELECT 2, id, 0, name FROM products
  UNION ALL SELECT CASE WHEN m <= 7 THEN 1 ELSE 2 END, pid, m, qty FROM q
  UNION ALL SELECT 2, pid, 13, SUM(qty) FROM q GROUP BY pid)
SELECT txt FROM t ORDER BY page, row, col
