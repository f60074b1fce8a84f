-- Twelve register rows, IDs 1 to 12, and two of another service account.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12)
INSERT INTO WellInformation (ID, WELLNameSource, WELLName) SELECT i, 'W-' || i, 'W' || i || '_DB' FROM n;
INSERT INTO WellInformation (ID, WELLNameSource, WELLName) VALUES (13, 'X-13', 'X13_DB'), (14, 'X-14', 'X14_DB');
