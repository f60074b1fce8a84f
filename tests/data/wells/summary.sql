-- A small fleet for the summary: online wells A, C and D, offline wells E and F, G with stats 2.
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime) VALUES ('A','db_a',1,'2024-01-01 08:00:00');
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime) VALUES ('E','db_e',0,'2024-01-02 08:00:00');
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime) VALUES ('C','db_c',1,'2024-01-03 08:00:00');
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime) VALUES ('F','db_f',0,'2024-01-04 08:00:00');
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime) VALUES ('G','db_g',2,'2024-01-05 08:00:00');
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime) VALUES ('D','db_d',1,'2024-01-06 08:00:00');
-- Test-type records, each counted under the first of its bits 16, 8, 4, 2, 1:
--   gamma2 5 (A 17, 16, 48; D 24, 31), near_bit 4 (A 3; D 2, 2, 35), resistivity 3 (C 4, 6, 5),
--   gamma1 2 (C 8; D 12), mwd 1 (C 1); nothing for A 32, C 64 and C NULL; E is offline.
INSERT INTO well_type_t (well_name, well_type, if_available) VALUES
    ('A', 17, 0), ('A', 16, 1), ('A', 48, 1), ('A', 3, 1), ('A', 32, 1),
    ('C', 4, 1), ('C', 6, 1), ('C', 5, 1), ('C', 8, 1), ('C', 1, 1), ('C', 64, 1), ('C', NULL, 1),
    ('D', 24, 1), ('D', 31, 1), ('D', 2, 1), ('D', 2, 1), ('D', 35, 1), ('D', 12, 1),
    ('E', 16, 1);
-- Batteries: A B1 (two runs) and B2; C B3 without a totals row; D B5 with two totals rows;
-- E (offline) B4.
INSERT INTO analysis_battery_well (wellname, b_code) VALUES
    ('A', 'B1'), ('A', 'B1'), ('A', 'B2'), ('C', 'B3'), ('D', 'B5'), ('E', 'B4');
INSERT INTO analysis_battery (battery_code, use_t) VALUES
    ('B1', 12.5), ('B2', 3), ('B5', 7), ('B5', 8.25), ('B4', 1);
