-- The lines of every order, order by order.
SELECT o.id AS order_id, c.name AS customer, p.name AS product, l.qty, l.qty * l.price AS amount
FROM lines l
JOIN orders o ON o.id = l.order_id
JOIN customers c ON c.id = o.customer_id
JOIN products p ON p.id = l.product_id
ORDER BY o.id, l.id
