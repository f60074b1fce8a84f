-- Instrument S100/I7 in W1: B1 put in (B0 out) on 07-01, B2 put in (B1 out) on 07-02.
INSERT INTO BATTERYRECORD ([6700], [6703], [6704], [6705], [6707], [6711]) VALUES
    ('W1', '2024-07-01 08:00:00', 'S100', 'I7', 'B1', 'B0'),
    ('W1', '2024-07-02 08:00:00', 'S100', 'I7', 'B2', 'B1');
