-- Twelve register rows, IDs 1 to 12, and two of another service account.
INSERT INTO WellInformation (ID, WELLNameSource, WELLName) VALUES
    (1, 'W-1', 'W1_DB'),
    (2, 'W-2', 'W2_DB'),
    (3, 'W-3', 'W3_DB'),
    (4, 'W-4', 'W4_DB'),
    (5, 'W-5', 'W5_DB'),
    (6, 'W-6', 'W6_DB'),
    (7, 'W-7', 'W7_DB'),
    (8, 'W-8', 'W8_DB'),
    (9, 'W-9', 'W9_DB'),
    (10, 'W-10', 'W10_DB'),
    (11, 'W-11', 'W11_DB'),
    (12, 'W-12', 'W12_DB');
INSERT INTO WellInformation (ID, WELLNameSource, WELLName) VALUES (13, 'X-13', 'X13_DB'), (14, 'X-14', 'X14_DB');
