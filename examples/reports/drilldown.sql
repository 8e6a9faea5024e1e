-- One row per order line with its customer's country and city, in the order of the groups.
SELECT c.country, c.city, c.name AS customer, p.name AS product, l.qty, l.price, l.qty * l.price AS amount
FROM lines l
JOIN orders o ON o.id = l.order_id
JOIN customers c ON c.id = o.customer_id
JOIN products p ON p.id = l.product_id
ORDER BY c.country, c.city, l.id
