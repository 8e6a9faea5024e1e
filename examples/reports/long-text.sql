-- Products with descriptions from empty to several pages long.
SELECT id, name, description FROM products ORDER BY id
