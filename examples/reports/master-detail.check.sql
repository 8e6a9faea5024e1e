-- Each customer, its orders and each order's total.
WITH t(cid, oid, k, txt) AS (
  SELECT id, 0, 0, 'Customer: ' || name || ', ' || city FROM customers
  UNION ALL SELECT customer_id, id, 0, 'Order ' || id || ' of ' || order_date FROM orders
  UNION ALL SELECT o.customer_id, o.id, 1, printf('Sum: %.2f', SUM(l.qty * l.price))
    FROM orders o JOIN lines l ON l.order_id = o.id GROUP BY o.id)
SELECT txt FROM t ORDER BY cid, oid, k
