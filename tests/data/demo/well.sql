-- Demo measurements of a well: inclination (code 1) and temperature (code 8), one time with milliseconds.
INSERT INTO DECODETABLE ([4301],[4303],[4304],[4305],[4306],[4307],[4311]) VALUES
    ('SB5-1', 2350.5, '2024-03-07 09:00:00', 1, 12.345, 0.1, 0),
    ('SB5-1', 2351, '2024-03-07 09:00:01.250', 8, 65.5, 0.5, 0),
    ('SB5-1', 2351.5, '2024-03-07 09:00:02', 1, 12.5, 0.1, 1);
