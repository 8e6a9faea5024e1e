SELECT '2026-12-14 00:00:00.000' AS loan_date, 'The Dispossessed' AS title, 'Ursula Le Guin' AS author, 'Ann Lee' AS borrower, 0 AS returned
