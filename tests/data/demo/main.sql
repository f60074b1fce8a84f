-- Demo register: a few wells, each with its own database file.
INSERT INTO WellInformation (ID, WELLNameSource, WELLName) VALUES
    (1, '顺北5-1', 'SB5_1'),
    (2, '塔河12-3', 'TH12_3'),
    (3, 'Demo-7', 'DEMO7');
