-- W1 is registered twice: the older registration (database db_w1) is the one that counts.
-- W2 has no database name.
INSERT INTO WellInformation (WELLNameSource, WELLName, stats, CreateTableTime, ClOUDACCOUNT, service_type) VALUES
    ('W1', 'db_w1', 1, '2024-01-01 08:00:00', 'C1', 1),
    ('W1', 'db_newer', 1, '2024-05-01 08:00:00', 'C9', 0),
    ('W2', '', 1, '2024-02-01 08:00:00', 'C2', 0);
