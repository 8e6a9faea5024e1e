-- The rows of the designer's example template designer.do3: one per customer, grouped by city.
SELECT c.name AS Name, c.city AS City, SUM(l.qty * l.price) AS Amount
FROM customers c
JOIN orders o ON o.customer_id = c.id
JOIN lines l ON l.order_id = o.id
GROUP BY c.id
ORDER BY c.city, c.name
