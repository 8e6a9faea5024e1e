-- The left list (customers), the right list (order lines), then the text below both.
SELECT txt FROM (
  SELECT 0 AS k, id AS n, name AS txt FROM customers
  UNION ALL SELECT 1, l.id, 'Line ' || l.id || ': ' || p.name FROM lines l JOIN products p ON p.id = l.product_id
  UNION ALL SELECT 2, 0, 'End of the lists')
ORDER BY k, n
