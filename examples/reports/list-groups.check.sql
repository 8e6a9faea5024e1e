-- The group headers, group totals and the grand total of list-groups, in the order the
-- report prints them.
WITH d AS (
  SELECT c.country, c.city, l.qty * l.price AS amount
  FROM lines l JOIN orders o ON o.id = l.order_id JOIN customers c ON c.id = o.customer_id),
t(country, city, k, txt) AS (
  SELECT country, '', 0, 'Country: ' || country FROM d GROUP BY country
  UNION ALL SELECT country, city, 0, 'City: ' || city FROM d GROUP BY country, city
  UNION ALL SELECT country, city, 1, printf('Sum: %.2f', SUM(amount)) FROM d GROUP BY country, city
  UNION ALL SELECT country, city, 2, printf('Count: %d', COUNT(*)) FROM d GROUP BY country, city
  UNION ALL SELECT country, char(127), 1, printf('Sum: %.2f', SUM(amount)) FROM d GROUP BY country
  UNION ALL SELECT country, char(127), 2, printf('Count: %d', COUNT(*)) FROM d GROUP BY country
  UNION ALL SELECT char(127), '', 1, printf('Grand total: %.2f', SUM(amount)) FROM d
  UNION ALL SELECT char(127), '', 2, printf('Count: %d', COUNT(*)) FROM d)
SELECT txt FROM t ORDER BY country, city, k
