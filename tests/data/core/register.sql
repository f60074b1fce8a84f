-- A register with one well named twice (the later row wins) and a row without a database name.
INSERT INTO WellInformation (ID, WELLNameSource, WELLName) VALUES
    (1, 'A-1', 'A1_DB'),
    (2, '顺北5-1', 'SB51_OLD'),
    (3, 'B-2', NULL),
    (4, '顺北5-1', 'SB51_NEW'),
    (5, 'C-3', 'C3_DB');
