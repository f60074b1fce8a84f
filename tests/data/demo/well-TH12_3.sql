-- Demo rows of the well 塔河12-3 (database TH12_3): crew records with mud readings, pump events.
INSERT INTO EQUIPMENTRECORDS ([5202], [5203], [5205], [5209], [5210], [5211], [5212], [5219]) VALUES
    ('Li', '下钻', '0', 1.1, 40, 28, 0.2, '2024-03-09 15:00:00'),
    ('Li', '钻进', '0', 1.12, 41, 28.5, 0.2, '2024-03-09 18:40:00');
INSERT INTO PUMPSTATUS ([6823], [6824]) VALUES
    ('2024-03-09 15:30:00', '1'),
    ('2024-03-09 20:00:00', '0');
-- The crew's entries form the construction log.
UPDATE EQUIPMENTRECORDS SET [5200] = '塔河12-3' WHERE [5202] IS NOT NULL;
