-- Each order's heading and total.
WITH t(oid, k, txt) AS (
  SELECT o.id, 0, 'Order ' || o.id || ' for ' || c.name FROM orders o JOIN customers c ON c.id = o.customer_id
  UNION ALL SELECT order_id, 1, printf('Sum: %.2f', SUM(qty * price)) FROM lines GROUP BY order_id)
SELECT txt FROM t ORDER BY oid, k
