-- Each customer followed by its orders, printed on the customer's band.
WITH t(cid, oid, txt) AS (
  SELECT id, 0, name FROM customers
  UNION ALL SELECT customer_id, id, 'Order ' || id || ' of ' || order_date FROM orders)
SELECT txt FROM t ORDER BY cid, oid
