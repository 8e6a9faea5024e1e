-- The order lines of the right-hand list (the customers come from subreports.datasets).
SELECT l.id, p.name AS product FROM lines l JOIN products p ON p.id = l.product_id ORDER BY l.id
