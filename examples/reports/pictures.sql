-- Products with their pictures (small bitmaps stored as BLOBs).
SELECT name, price, picture FROM products ORDER BY id
