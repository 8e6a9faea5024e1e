-- One row per product with its quantity in each month of 2024 (q1 to q12) and in the year.
SELECT p.name,
  SUM(CASE WHEN substr(o.order_date, 6, 2) = '01' THEN l.qty ELSE 0 END) AS q1,
  SUM(CASE WHEN substr(o.order_date, 6, 2) = '02' THEN l.qty ELSE 0 END) AS q2,
  SUM(CASE WHEN substr(o.order_date, 6, 2) = '03' THEN l.qty ELSE 0 END) AS q3,
  SUM(CASE WHEN substr(o.order_date, 6, 2) = '04' THEN l.qty ELSE 0 END) AS q4,
  SUM(CASE WHEN substr(o.order_date, 6, 2) = '05' THEN l.qty ELSE 0 END) AS q5,
  SUM(CASE WHEN substr(o.order_date, 6, 2) = '06' THEN l.qty ELSE 0 END) AS q6,
  SUM(CASE WHEN substr(o.order_date, 6, 2) = '07' THEN l.qty ELSE 0 END) AS q7,
  SUM(CASE WHEN substr(o.order_date, 6, 2) = '08' THEN l.qty ELSE 0 END) AS q8,
  SUM(CASE WHEN substr(o.order_date, 6, 2) = '09' THEN l.qty ELSE 0 END) AS q9,
  SUM(CASE WHEN substr(o.order_date, 6, 2) = '10' THEN l.qty ELSE 0 END) AS q10,
  SUM(CASE WHEN substr(o.order_date, 6, 2) = '11' THEN l.qty ELSE 0 END) AS q11,
  SUM(CASE WHEN substr(o.order_date, 6, 2) = '12' THEN l.qty ELSE 0 END) AS q12,
  SUM(l.qty) AS total
FROM products p
LEFT JOIN lines l ON l.product_id = p.id
LEFT JOIN orders o ON o.id = l.order_id
GROUP BY p.id
ORDER BY p.id
