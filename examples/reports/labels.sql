-- One label per customer.
SELECT name, city, country FROM customers ORDER BY id
