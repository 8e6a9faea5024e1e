-- The product headings; the description pieces joined give the description field.
SELECT 'Product: ' || name FROM products ORDER BY id
