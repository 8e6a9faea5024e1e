-- The collapsed groups: each country's header and its total.
WITH d AS (
  SELECT c.country, l.qty * l.price AS amount
  FROM lines l JOIN orders o ON o.id = l.order_id JOIN customers c ON c.id = o.customer_id),
t(country, k, txt) AS (
  SELECT country, 0, 'Country: ' || country FROM d GROUP BY country
  UNION ALL SELECT country, 1, printf('Sum: %.2f', SUM(amount)) FROM d GROUP BY country)
SELECT txt FROM t ORDER BY country, k
