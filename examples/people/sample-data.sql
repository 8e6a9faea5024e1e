-- The people sample's first data: a few countries, their cities and twenty persons.
-- scripts/run.sh makes examples/people/sqlite.db from this file when the database does not
-- exist yet, and never touches one that exists. The tables are exactly those the run-time
-- creates from tables.ini (tests/docs/check_commands.py keeps the two equal); to start with an
-- empty database instead, delete sqlite.db and start build/release/fenwic on the folder.
BEGIN TRANSACTION;
CREATE TABLE [country] (id INTEGER PRIMARY KEY ASC, [name] TEXT NOT NULL);
CREATE TABLE [city] (id INTEGER PRIMARY KEY ASC, [name] TEXT NOT NULL, [id_country] INTEGER);
CREATE TABLE [person] (id INTEGER PRIMARY KEY ASC, [record_count] INTEGER, [name] TEXT NOT NULL, [born] TEXT, [phone] TEXT, [photo] BLOB, [photo_filename] TEXT, [is_member] INTEGER, [notes] TEXT, [document] BLOB, [document_filename] TEXT, [folder] BLOB, [folder_filename] TEXT, [id_city] INTEGER NOT NULL, FOREIGN KEY([id_city]) REFERENCES [city](id) ON DELETE CASCADE);

INSERT INTO country (id, name) VALUES
  (1, 'France'),
  (2, 'Germany'),
  (3, 'Italy'),
  (4, 'Spain');

INSERT INTO city (id, name, id_country) VALUES
  (1, 'Lyon', 1),
  (2, 'Paris', 1),
  (3, 'Berlin', 2),
  (4, 'Hamburg', 2),
  (5, 'Munich', 2),
  (6, 'Milan', 3),
  (7, 'Rome', 3),
  (8, 'Turin', 3),
  (9, 'Madrid', 4),
  (10, 'Seville', 4);

-- Dates are stored as the run-time stores them: "yyyy-mm-dd hh:nn:ss.zzz".
INSERT INTO person (id, record_count, name, born, phone, is_member, notes, id_city) VALUES
  (1, 1, 'Anna Bianchi', '1984-03-12 00:00:00.000', '555-0101', 1, 'Organises the evenings for members.', 6),
  (2, 2, 'Bruno Keller', '1969-11-02 00:00:00.000', '555-0102', 0, NULL, 3),
  (3, 3, 'Camille Durand', '1991-06-25 00:00:00.000', '555-0103', 1, NULL, 2),
  (4, 4, 'Diego Navarro', '1978-01-30 00:00:00.000', '555-0104', 0, NULL, 9),
  (5, 5, 'Elena Rossi', '1995-09-17 00:00:00.000', '555-0105', 1, NULL, 7),
  (6, 6, 'Felix Wagner', '1988-04-08 00:00:00.000', '555-0106', 1, NULL, 4),
  (7, 7, 'Giulia Conti', '1962-12-21 00:00:00.000', '555-0107', 0, 'Prefers calls in the morning.', 8),
  (8, 8, 'Hugo Martin', '2001-02-14 00:00:00.000', '555-0108', 0, NULL, 1),
  (9, 9, 'Ines Garcia', '1983-07-04 00:00:00.000', '555-0109', 1, NULL, 10),
  (10, 10, 'Jonas Becker', '1975-10-19 00:00:00.000', '555-0110', 0, NULL, 5),
  (11, 11, 'Lucia Romano', '1999-05-28 00:00:00.000', '555-0111', 0, NULL, 6),
  (12, 12, 'Marc Lefebvre', '1957-08-09 00:00:00.000', '555-0112', 1, NULL, 2),
  (13, 13, 'Nora Schmidt', '1993-03-03 00:00:00.000', '555-0113', 1, NULL, 3),
  (14, 14, 'Oscar Ruiz', '1986-12-01 00:00:00.000', '555-0114', 0, NULL, 9),
  (15, 15, 'Paola Greco', '1971-04-23 00:00:00.000', '555-0115', 0, NULL, 7),
  (16, 16, 'Quentin Moreau', '1980-09-11 00:00:00.000', '555-0116', 1, NULL, 1),
  (17, 17, 'Rita Hoffmann', '1966-06-06 00:00:00.000', '555-0117', 0, NULL, 5),
  (18, 18, 'Sofia Marino', '2003-01-15 00:00:00.000', '555-0118', 1, NULL, 6),
  (19, 19, 'Tomas Ortega', '1990-11-27 00:00:00.000', '555-0119', 0, NULL, 10),
  (20, 20, 'Ulrike Braun', '1959-02-20 00:00:00.000', '555-0120', 1, 'Founding member.', 4);
COMMIT;
